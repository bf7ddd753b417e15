// Sending a playlist to the session in the real web view: the playlist is saved, then the queue
// holds the same tracks. The driver (run.mjs) reads the data folder's size and the processes'
// peak memory afterwards and prints them beside the raw size of the audio.
import { createLocalDatabase, type QueueTrackRecord } from "../../pages/library/database";

const MB = 1024 * 1024;

export async function storedAudioBench(options: {
  tracks: number;
  megabytes: number;
  /** False measures only making the in-page source files: the harness's own share. */
  store: boolean;
}) {
  const bytes = new Uint8Array(options.megabytes * MB);
  for (let i = 0; i < bytes.length; i++) bytes[i] = (i * 7) & 0xff;
  const tracks: QueueTrackRecord[] = Array.from({ length: options.tracks }, (_, i) => ({
    id: crypto.randomUUID(),
    title: `Track ${i}`,
    fileName: `Track ${i}.wav`,
    durationSeconds: 60,
    uploadedAt: new Date(0).toISOString(),
    file: new File([bytes], `Track ${i}.wav`, { type: "audio/wav" }),
  }));
  const database = createLocalDatabase();
  const start = performance.now();
  if (!options.store)
    return { ms: 0, rawBytes: options.tracks * bytes.byteLength, notSaved: false };
  await database.saveSavedPlaylists([{ id: crypto.randomUUID(), name: "Meet", tracks }]);
  await database.saveQueue(tracks);
  await database.settled();
  return {
    ms: performance.now() - start,
    rawBytes: options.tracks * bytes.byteLength,
    notSaved: database.unsavedStores.value.size > 0,
  };
}
