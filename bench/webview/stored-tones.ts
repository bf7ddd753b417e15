// The soak's tracks as a coach's play: the tones are kept in the player's own database and played
// from the stored copies it reads back, as every imported track is once its audio is stored. A
// tone made in the page and played from its in-memory Blob is not what a coach runs: WebKit keeps
// part of each read of such a Blob for as long as the page holds it.
import { createLocalDatabase } from "../../pages/library/database";
import { createStoredAudioSwap } from "../../pages/library/stored-audio";
import { makeImportedTrack, type Track } from "../../pages/library/track";
import type { SoakPlan } from "./soak";
import { toneFile } from "./wav";

/** The plan's tones, each a track playing from its stored copy. */
export async function storedToneTracks(plan: SoakPlan, name: string): Promise<Track[]> {
  const made = Array.from({ length: plan.tracks }, (_, i) => {
    const file = toneFile(`${name} ${i + 1}.wav`, plan.seconds, 330 + i * 110);
    return makeImportedTrack(file, plan.seconds, URL.createObjectURL(file), "Uploaded Track");
  });
  const database = createLocalDatabase();
  await database.saveQueue(made);
  await database.settled();
  const stored = database.storedAudio.value;
  const missing = made.filter((track) => !stored.has(track.id));
  if (missing.length > 0) throw new Error(`${missing.length} tones were not stored`);
  const tracks = createStoredAudioSwap(() => stored).tracks(made);
  // The in-memory originals go with their URLs, as a swapped track's do.
  for (const track of made) URL.revokeObjectURL(track.url);
  return [...tracks];
}
