// Cost of mirroring two changes to the real IndexedDB: the player's incremental writer beside a
// full rewrite of the store on every change (clear, then put every record, audio included).
import { createLocalDatabase, type QueueTrackRecord } from "../../pages/library/database";
import type { StoredPlaylist } from "../../pages/library/track";

const MB = 1024 * 1024;

function record(index: number, bytes: Uint8Array<ArrayBuffer>): QueueTrackRecord {
  const name = `Track ${index}.mp3`;
  return {
    id: crypto.randomUUID(),
    title: `Track ${index}`,
    fileName: name,
    durationSeconds: 90,
    uploadedAt: new Date(0).toISOString(),
    file: new File([bytes], name, { type: "audio/mpeg" }),
  };
}

// Counts audio bytes handed to IndexedDB by any put, whatever the record's shape.
let bytesPut = 0;
const put = IDBObjectStore.prototype.put;
IDBObjectStore.prototype.put = function (this: IDBObjectStore, value: unknown, key?: IDBValidKey) {
  bytesPut += audioBytes(value);
  return put.call(this, value, key as IDBValidKey);
};
function audioBytes(value: unknown): number {
  if (value instanceof Blob) return value.size;
  if (value instanceof ArrayBuffer) return value.byteLength;
  if (Array.isArray(value)) return value.reduce((n: number, v) => n + audioBytes(v), 0);
  if (value && typeof value === "object") {
    return Object.values(value).reduce((n: number, v) => n + audioBytes(v), 0);
  }
  return 0;
}

function done(request: IDBTransaction): Promise<void> {
  return new Promise((resolve, reject) => {
    request.oncomplete = () => resolve();
    request.onerror = () => reject(request.error);
    request.onabort = () => reject(request.error);
  });
}

async function rewriteStore(db: IDBDatabase, store: string, records: unknown[]): Promise<void> {
  const transaction = db.transaction(store, "readwrite");
  transaction.objectStore(store).clear();
  for (const value of records) transaction.objectStore(store).put(value);
  await done(transaction);
}

// The stored queue record of a full rewrite: bytes and type apart, read from the file each time.
async function fullQueueRecords(tracks: readonly QueueTrackRecord[]) {
  return Promise.all(
    tracks.map(async (t) => ({
      id: t.id,
      title: t.title,
      fileName: t.fileName,
      durationSeconds: t.durationSeconds,
      uploadedAt: t.uploadedAt,
      fileData: await t.file.arrayBuffer(),
      fileType: t.file.type,
    })),
  );
}

export interface Figure {
  case: string;
  approach: string;
  ms: number;
  megabytes: number;
}

async function measure(work: () => Promise<void>): Promise<{ ms: number; megabytes: number }> {
  bytesPut = 0;
  const start = performance.now();
  await work();
  return { ms: performance.now() - start, megabytes: bytesPut / MB };
}

export async function persistenceBench(options: {
  queueTracks: number;
  trackMegabytes: number;
  playlists: number;
  playlistTracks: number;
}): Promise<Figure[]> {
  const bytes = new Uint8Array(options.trackMegabytes * MB).map((_, i) => i & 0xff);
  const figures: Figure[] = [];

  // (a) a reorder of the queue: the last track moves to the front.
  const queue = Array.from({ length: options.queueTracks }, (_, i) => record(i, bytes));
  const reordered = [queue[queue.length - 1]!, ...queue.slice(0, -1)];
  {
    indexedDB.deleteDatabase("rivo-player-db");
    const incremental = createLocalDatabase();
    await incremental.saveQueue(queue);
    const result = await measure(() => incremental.saveQueue(reordered));
    figures.push({ case: "reorder queue", approach: "incremental", ...result });
    (await incremental.open()).close();
  }
  {
    indexedDB.deleteDatabase("rivo-player-db");
    const db = await createLocalDatabase().open();
    await rewriteStore(db, "currentQueue", await fullQueueRecords(queue));
    const result = await measure(async () =>
      rewriteStore(db, "currentQueue", await fullQueueRecords(reordered)),
    );
    figures.push({ case: "reorder queue", approach: "full rewrite", ...result });
    db.close();
  }

  // (b) one playlist added beside the saved ones.
  const playlist = (n: number): StoredPlaylist => ({
    id: crypto.randomUUID(),
    name: `Group ${n}`,
    tracks: Array.from({ length: options.playlistTracks }, (_, i) => {
      const { id, title, fileName, durationSeconds, uploadedAt, file } = record(i, bytes);
      return { id, title, fileName, durationSeconds, uploadedAt, file };
    }),
  });
  const saved = Array.from({ length: options.playlists }, (_, n) => playlist(n));
  const withOneMore = [...saved, playlist(options.playlists)];
  {
    indexedDB.deleteDatabase("rivo-player-db");
    const incremental = createLocalDatabase();
    await incremental.saveSavedPlaylists(saved);
    const result = await measure(() => incremental.saveSavedPlaylists(withOneMore));
    figures.push({ case: "add one playlist", approach: "incremental", ...result });
    (await incremental.open()).close();
  }
  {
    indexedDB.deleteDatabase("rivo-player-db");
    const db = await createLocalDatabase().open();
    await rewriteStore(db, "savedPlaylists", saved);
    const result = await measure(() => rewriteStore(db, "savedPlaylists", withOneMore));
    figures.push({ case: "add one playlist", approach: "full rewrite", ...result });
    db.close();
  }
  indexedDB.deleteDatabase("rivo-player-db");
  return figures;
}
