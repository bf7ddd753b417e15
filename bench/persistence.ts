// Cost of mirroring queue changes to the local database, in Node with fake-indexeddb: audio bytes
// read and written per change by the incremental writer, beside a plain full rewrite of the store
// (clear, then put every track with its bytes). Run: npx jiti bench/persistence.ts
import { IDBFactory, IDBObjectStore } from "fake-indexeddb";
import { performance } from "node:perf_hooks";
import { createLocalDatabase, type QueueTrackRecord } from "../pages/library/database";

const TRACKS = 50;
const TRACK_BYTES = 4 * 1024 * 1024;

const audio = new Uint8Array(TRACK_BYTES);
const makeTrack = (index: number): QueueTrackRecord => ({
  id: crypto.randomUUID(),
  title: `Track ${index}`,
  fileName: `Track ${index}.mp3`,
  durationSeconds: 90,
  uploadedAt: new Date(0).toISOString(),
  file: new File([audio], `Track ${index}.mp3`, { type: "audio/mpeg" }),
});

let bytesWritten = 0;
let recordsWritten = 0;
const put = IDBObjectStore.prototype.put;
IDBObjectStore.prototype.put = function (this: IDBObjectStore, value: unknown, key?: IDBValidKey) {
  recordsWritten += 1;
  const data = (value as { fileData?: ArrayBuffer }).fileData;
  bytesWritten += data?.byteLength ?? 0;
  return put.call(this, value, key);
};

async function fullRewrite(factory: IDBFactory, tracks: readonly QueueTrackRecord[]) {
  const db = await createLocalDatabase({ indexedDB: () => factory }).open();
  const records = await Promise.all(
    tracks.map(async (track) => ({
      id: track.id,
      title: track.title,
      fileName: track.fileName,
      durationSeconds: track.durationSeconds,
      uploadedAt: track.uploadedAt,
      fileData: await track.file.arrayBuffer(),
      fileType: track.file.type,
    })),
  );
  const transaction = db.transaction("currentQueue", "readwrite");
  transaction.objectStore("currentQueue").clear();
  for (const record of records) transaction.objectStore("currentQueue").put(record);
  await new Promise((resolve, reject) => {
    transaction.oncomplete = resolve;
    transaction.onerror = () => reject(transaction.error);
  });
}

const base = Array.from({ length: TRACKS }, (_, index) => makeTrack(index));
const changes: Array<[string, QueueTrackRecord[]]> = [
  ["swap two tracks", [base[1]!, base[0]!, ...base.slice(2)]],
  ["move last to first", [base[TRACKS - 1]!, ...base.slice(0, TRACKS - 1)]],
  ["remove one track", base.slice(1)],
  ["add one track", [...base, makeTrack(TRACKS)]],
];

const mib = (bytes: number) => (bytes / 1024 / 1024).toFixed(1).padStart(7);
console.log(`queue of ${TRACKS} tracks of ${mib(TRACK_BYTES).trim()} MiB`);
console.log("change               | full: MiB  records  ms | incremental: MiB  records  ms");
for (const [name, next] of changes) {
  const figures: string[] = [];
  for (const incremental of [false, true]) {
    const factory = new IDBFactory();
    const database = createLocalDatabase({ indexedDB: () => factory });
    await database.saveQueue(base);
    bytesWritten = 0;
    recordsWritten = 0;
    const started = performance.now();
    if (incremental) await database.saveQueue(next);
    else await fullRewrite(factory, next);
    const ms = performance.now() - started;
    figures.push(
      `${mib(bytesWritten)} ${String(recordsWritten).padStart(8)} ${ms.toFixed(0).padStart(4)}`,
    );
  }
  console.log(`${name.padEnd(20)} | ${figures[0]} | ${figures[1]}`);
}
