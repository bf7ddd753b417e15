// Each track's audio, stored once in the "tracks" store under the track's id and shared by the
// queue and every saved playlist that holds the track. The audio is kept as Blobs, so the web
// view keeps it in files instead of in memory; because a full disk can leave such a copy empty or
// cut short without any error, every write is checked by reading it back afresh.
//
// Audio longer than one piece is kept in pieces: the first in the track's record, each further one
// in a record of its own. Only one piece is in memory while a large file is stored, and the track
// plays from a Blob made of the stored pieces, which copies nothing.
import { requestResult, transactionDone } from "./idb-requests";

export const AUDIO_STORE = "tracks";

/** One track's audio in the "tracks" store. */
export interface StoredAudio {
  id: string;
  fileName: string;
  fileType: string;
  /** Bytes of the audio as the track had it; the stored copy must read back as many. */
  size: number;
  /** The audio, or its first piece when `pieces` is above 1. */
  audio: Blob;
  storedAt: string;
  /** How many pieces the audio is kept in; absent for one. */
  pieces?: number;
  /** Bytes of each piece but the last, when there are several. */
  pieceBytes?: number;
}

/** A further piece of a track's audio, under the id `pieceId(track, index)` in the same store. */
export interface StoredAudioPiece {
  id: string;
  trackId: string;
  index: number;
  audio: Blob;
}

/** Bytes of one piece: small enough to hold in memory, large enough to keep the records few. */
export const PIECE_BYTES = 8 * 1024 * 1024;

export function pieceId(trackId: string, index: number): string {
  return `${trackId}/piece/${index}`;
}

/** The track whose piece a key of the store names, or null for a track's own record. */
export function pieceOwner(key: IDBValidKey): string | null {
  if (typeof key !== "string") return null;
  const match = /^(.*)\/piece\/\d+$/.exec(key);
  return match ? match[1]! : null;
}

/** Where each piece of `size` bytes starts and ends; one piece, maybe empty, at the least. */
export function pieceBounds(size: number, pieceBytes = PIECE_BYTES): Array<[number, number]> {
  const bounds: Array<[number, number]> = [];
  for (let at = 0; at < size || bounds.length === 0; at += pieceBytes) {
    bounds.push([at, Math.min(size, at + pieceBytes)]);
  }
  return bounds;
}

/** What a write needs of a track. */
export interface AudioSource {
  id: string;
  title: string;
  fileName: string;
  file: Blob;
}

/** The audio of these tracks could not be kept; their titles name them to the coach. */
export class AudioNotKept extends Error {
  override name = "AudioNotKept";
  constructor(
    readonly titles: readonly string[],
    readonly causes: readonly unknown[] = [],
  ) {
    super(`Audio not kept: ${titles.join(", ")}`);
  }
}

/** How much of the end of a stored copy is read back to prove it whole. */
const TAIL_BYTES = 64 * 1024;

/**
 * True when `blob` holds at least `size` bytes: its last bytes can be read. A copy cut short by a
 * full disk reads fewer bytes there, or fails.
 */
export async function readsWhole(blob: Blob, size: number): Promise<boolean> {
  if (blob.size !== size) return false;
  const length = Math.min(size, TAIL_BYTES);
  if (length === 0) return true;
  try {
    const tail = await blob.slice(size - length, size).arrayBuffer();
    return tail.byteLength === length;
  } catch {
    return false;
  }
}

/**
 * The bytes of `file` from `start` to `end` as a Blob of their own, no longer backed by the
 * original file: a stored copy must not need the stick it came from.
 */
export async function detachedPiece(file: Blob, start: number, end: number): Promise<Blob> {
  const bytes = await file.slice(start, end).arrayBuffer();
  if (bytes.byteLength !== end - start) throw new Error("The file could not be read whole.");
  return new Blob([bytes], { type: file.type });
}

/** A File again: structured copies may come back as a plain Blob without name. */
export function asFile(data: Blob | ArrayBuffer, name: string, type: string): File {
  if (data instanceof File && data.name === name) return data;
  return new File([data], name, { type });
}

export function isStoredAudio(value: unknown): value is StoredAudio {
  if (typeof value !== "object" || value === null) return false;
  const record = value as Partial<StoredAudio>;
  return (
    typeof record.id === "string" &&
    typeof record.size === "number" &&
    record.audio instanceof Blob &&
    typeof record.fileName === "string" &&
    (record.pieces === undefined || (Number.isInteger(record.pieces) && record.pieces >= 1))
  );
}

function isPiece(value: unknown, trackId: string, index: number): value is StoredAudioPiece {
  if (typeof value !== "object" || value === null) return false;
  const piece = value as Partial<StoredAudioPiece>;
  return piece.trackId === trackId && piece.index === index && piece.audio instanceof Blob;
}

export interface AudioStore {
  /**
   * Stores the track's audio unless it already is; completes once a fresh read proves it whole.
   * `onBytes` hears how many more bytes are stored as each piece is.
   */
  ensure(
    db: IDBDatabase,
    source: AudioSource,
    onBytes?: (bytes: number) => void,
    onPiecesStored?: () => void,
  ): Promise<File>;
  /** The audio of these ids as the store holds it now; ids whose copy is gone or short are absent. */
  read(db: IDBDatabase, ids: readonly string[]): Promise<Map<string, File>>;
  /** Deletes the audio that neither stored list nor `keep` refers to. */
  collect(db: IDBDatabase, keep: ReadonlySet<string>, listStores: readonly string[]): Promise<void>;
  /** Ids being stored right now; never collected. */
  inFlight(): ReadonlySet<string>;
  /** Ids this page knows to be stored whole. */
  isStored(id: string): boolean;
  /** Bytes of the stored audio of a track, when this page knows it stored. */
  storedSize(id: string): number | undefined;
  /** Writes which stored copies are proven whole, when that changed; one small record. */
  keepProven(db: IDBDatabase): Promise<void>;
  /** Ends the writer small tracks share, so their copies are read back: call after a batch. */
  letGo(): void;
}

/** A track of one piece up to this size shares its writer with the small tracks around it. */
export const SMALL_TRACK_BYTES = 2 * 1024 * 1024;
/** Small tracks one writer stores before it is ended and their copies are read back. */
const SMALL_TRACKS_A_WRITER = 16;
/** A shared writer that no small track joins for this long is ended. */
const SHARED_IDLE_MS = 200;

/** The records under these keys, read in one transaction; a missing one is undefined. */
async function getMany(db: IDBDatabase, keys: readonly string[]): Promise<unknown[]> {
  if (keys.length === 0) return [];
  const objects = db.transaction(AUDIO_STORE, "readonly").objectStore(AUDIO_STORE);
  return Promise.all(keys.map((key) => requestResult<unknown>(objects.get(key))));
}

async function put(db: IDBDatabase, value: StoredAudio | StoredAudioPiece): Promise<void> {
  const transaction = db.transaction(AUDIO_STORE, "readwrite");
  transaction.objectStore(AUDIO_STORE).put(value);
  await transactionDone(transaction);
}

/** One piece to copy out of a file and store: the record it goes into, all but its audio. */
export interface PieceRequest {
  file: Blob;
  start: number;
  end: number;
  value: Omit<StoredAudio, "audio"> | Omit<StoredAudioPiece, "audio">;
}

/** Copies the piece out of its file and puts it, with its record, into the "tracks" store. */
export async function storePiece(db: IDBDatabase, request: PieceRequest): Promise<void> {
  const audio = await detachedPiece(request.file, request.start, request.end);
  await put(db, { ...request.value, audio } as StoredAudio | StoredAudioPiece);
}

/**
 * Stores the pieces of one track; `close` once they are all stored, before the copy is read
 * back. The page's own writer keeps the copies in the page; the browser's hands them to a
 * worker that ends with the track.
 */
export interface PieceWriter {
  store(db: IDBDatabase, request: PieceRequest): Promise<void>;
  /** Ends the writer; completes once its copies of the bytes can be taken as gone. */
  close(): void | Promise<void>;
}

export const pageWriter = (): PieceWriter => ({ store: storePiece, close() {} });

/**
 * True when each piece holds what the cut of `size` bytes gave it, down to its last bytes; for a
 * copy proven whole before (`proven`), its pieces' sizes are enough and no byte is read.
 */
async function piecesWhole(
  record: StoredAudio,
  pieces: readonly Blob[],
  proven: boolean,
): Promise<boolean> {
  const bounds = pieceBounds(record.size, record.pieceBytes ?? Math.max(1, record.size));
  if (bounds.length !== pieces.length) return false;
  const sizeOf = (index: number) => bounds[index]![1] - bounds[index]![0];
  if (proven) return pieces.every((piece, index) => piece.size === sizeOf(index));
  const whole = await Promise.all(pieces.map((piece, index) => readsWhole(piece, sizeOf(index))));
  return whole.every(Boolean);
}

/**
 * The ids of the tracks whose stored copies were read back whole once, kept beside the lists'
 * order records: a start then checks their sizes instead of reading the end of every track.
 */
export const PROVEN_KEY = "proven:tracks";
const PROVEN_STORE = "playlists";

async function readProven(db: IDBDatabase): Promise<ReadonlySet<string>> {
  if (!db.objectStoreNames.contains(PROVEN_STORE)) return new Set();
  const objects = db.transaction(PROVEN_STORE, "readonly").objectStore(PROVEN_STORE);
  const value = await requestResult<unknown>(objects.get(PROVEN_KEY)).catch(() => undefined);
  const ids = (value as { ids?: unknown } | undefined)?.ids;
  return new Set(Array.isArray(ids) ? ids.filter((id) => typeof id === "string") : []);
}

/**
 * The stored audio of these tracks, each as one File made of its stored pieces (no bytes copied);
 * tracks whose audio is gone, or has a piece missing or short, are absent.
 */
async function readWhole(
  db: IDBDatabase,
  ids: readonly string[],
  proven: ReadonlySet<string> = new Set(),
): Promise<Map<string, File>> {
  const records = (await getMany(db, ids)).filter(isStoredAudio);
  const further = (record: StoredAudio) =>
    Array.from({ length: (record.pieces ?? 1) - 1 }, (_, i) => pieceId(record.id, i + 1));
  const keys = records.flatMap(further);
  const values = await getMany(db, keys);
  const pieceOf = new Map(keys.map((key, i) => [key, values[i]]));
  const found = new Map<string, File>();
  await Promise.all(
    records.map(async (record) => {
      const pieces = [record.audio];
      for (const [i, key] of further(record).entries()) {
        const piece = pieceOf.get(key);
        if (!isPiece(piece, record.id, i + 1)) return;
        pieces.push(piece.audio);
      }
      if (!(await piecesWhole(record, pieces, proven.has(record.id)))) return;
      const file =
        pieces.length === 1
          ? asFile(record.audio, record.fileName, record.fileType)
          : new File(pieces, record.fileName, { type: record.fileType });
      found.set(record.id, file);
    }),
  );
  return found;
}

export interface AudioStoreOptions {
  now?: () => Date;
  /** Bytes of a stored piece (tests use small ones). */
  pieceBytes?: number;
  /** A writer for each track's pieces; the page's own unless told. */
  pieceWriter?: () => PieceWriter;
}

export function createAudioStore(options: AudioStoreOptions = {}): AudioStore {
  const now = options.now ?? (() => new Date());
  const pieceBytes = options.pieceBytes ?? PIECE_BYTES;
  const pieceWriter = options.pieceWriter ?? pageWriter;
  const stored = new Map<string, File>();
  const writing = new Map<string, Promise<File>>();
  const listeners = new Map<string, Array<(bytes: number) => void>>();
  // Copies read back whole by this page, and what the stored record of them last said.
  const proven = new Set<string>();
  let provenWritten: string | null = null;

  async function remove(db: IDBDatabase, id: string, pieces: number): Promise<void> {
    const transaction = db.transaction(AUDIO_STORE, "readwrite");
    const objects = transaction.objectStore(AUDIO_STORE);
    objects.delete(id);
    for (let index = 1; index < pieces; index++) objects.delete(pieceId(id, index));
    await transactionDone(transaction);
  }

  /** A copy about to be stored again is vouched for by no proof until it is read back whole. */
  async function unprove(db: IDBDatabase, id: string): Promise<void> {
    proven.delete(id);
    if (!db.objectStoreNames.contains(PROVEN_STORE)) return;
    if (provenWritten !== null && !provenWritten.split("\n").includes(id)) return;
    const before = await readProven(db);
    const ids = [...before].filter((known) => known !== id).sort();
    provenWritten = ids.join("\n");
    if (ids.length === before.size) return;
    const transaction = db.transaction(PROVEN_STORE, "readwrite");
    transaction.objectStore(PROVEN_STORE).put({ id: PROVEN_KEY, ids });
    await transactionDone(transaction);
  }

  // The writer that small tracks share: starting a worker costs more than storing a short track.
  let shared: { writer: PieceWriter; served: number; gone: Promise<void>; end(): void } | null =
    null;

  let idle: ReturnType<typeof setTimeout> | undefined;

  function endShared(): void {
    clearTimeout(idle);
    const ending = shared;
    shared = null;
    ending?.end();
  }

  /** A shared writer no further small track joins soon is ended, so no copy waits on it. */
  function endSharedWhenIdle(): void {
    clearTimeout(idle);
    if (shared) idle = setTimeout(endShared, SHARED_IDLE_MS);
  }

  function sharedWriter(): { writer: PieceWriter; gone: Promise<void> } {
    clearTimeout(idle);
    if (shared && shared.served >= SMALL_TRACKS_A_WRITER) endShared();
    if (!shared) {
      const writer = pieceWriter();
      let ended = () => {};
      const gone = new Promise<void>((resolve) => (ended = resolve));
      shared = {
        writer,
        served: 0,
        gone,
        end: () => void Promise.resolve(writer.close()).then(ended, ended),
      };
    }
    shared.served += 1;
    return { writer: shared.writer, gone: shared.gone };
  }

  /** The writer of one track, and when its copies of the bytes are gone once it is ended. */
  function writerFor(size: number, pieces: number) {
    if (pieces === 1 && size <= SMALL_TRACK_BYTES) {
      const { writer, gone } = sharedWriter();
      return { writer, ended: () => (endSharedWhenIdle(), gone), failed: endShared };
    }
    // A large track has a writer of its own, and the small ones before it are read back.
    endShared();
    const writer = pieceWriter();
    return { writer, ended: () => writer.close(), failed: () => {} };
  }

  async function write(
    db: IDBDatabase,
    source: AudioSource,
    piecesStored: () => void,
  ): Promise<File> {
    await unprove(db, source.id);
    const file = source.file;
    const bounds = pieceBounds(file.size, pieceBytes);
    const record: StoredAudio = {
      id: source.id,
      fileName: source.fileName,
      fileType: file.type,
      size: file.size,
      audio: new Blob([], { type: file.type }),
      storedAt: now().toISOString(),
    };
    if (bounds.length > 1) {
      record.pieces = bounds.length;
      record.pieceBytes = pieceBytes;
    }
    const heard = (bytes: number) => {
      for (const listener of listeners.get(source.id) ?? []) listener(bytes);
    };
    const { writer, ended, failed } = writerFor(file.size, bounds.length);
    let gone: void | Promise<void> = undefined;
    try {
      try {
        // The further pieces go first, one at a time; the track's own record, written last,
        // makes the audio count as stored.
        for (let index = 1; index < bounds.length; index++) {
          const [start, end] = bounds[index]!;
          const value = { id: pieceId(source.id, index), trackId: source.id, index };
          await writer.store(db, { file, start, end, value });
          heard(end - start);
        }
        const { audio: _none, ...value } = record;
        const [start, end] = bounds[0]!;
        await writer.store(db, { file, start, end, value });
        heard(end - start);
      } catch (error) {
        // The next small track starts a writer of its own.
        failed();
        throw error;
      } finally {
        // A copy read back while the written pieces still live would hold their bytes in
        // WebKit's network process for as long as the page keeps the copy.
        gone = ended();
      }
      // The next track may be stored meanwhile: this one waits for its pieces to be let go.
      piecesStored();
      await gone;
      // A fresh read, not the value just handed over: only what reached the disk counts.
      const copy = (await readWhole(db, [source.id])).get(source.id);
      if (!copy) throw new Error(`The stored copy of ${source.fileName} is incomplete.`);
      return copy;
    } catch (error) {
      // A broken copy must not pass for the audio later.
      await remove(db, source.id, bounds.length).catch(() => {});
      throw error;
    }
  }

  return {
    ensure(db, source, onBytes, onPiecesStored = () => {}) {
      const known = stored.get(source.id);
      if (known) return Promise.resolve(known);
      if (onBytes) listeners.set(source.id, [...(listeners.get(source.id) ?? []), onBytes]);
      let pending = writing.get(source.id);
      if (!pending) {
        pending = write(db, source, onPiecesStored)
          .then((copy) => {
            stored.set(source.id, copy);
            proven.add(source.id);
            return copy;
          })
          .finally(() => {
            writing.delete(source.id);
            listeners.delete(source.id);
          });
        writing.set(source.id, pending);
      }
      return pending;
    },

    async read(db, ids) {
      const before = await readProven(db);
      provenWritten ??= [...before].sort().join("\n");
      const found = await readWhole(db, ids, before);
      for (const [id, file] of found) {
        stored.set(id, file);
        proven.add(id);
      }
      return found;
    },

    async keepProven(db) {
      if (!db.objectStoreNames.contains(PROVEN_STORE)) return;
      const ids = [...proven].filter((id) => stored.has(id)).sort();
      const text = ids.join("\n");
      if (text === provenWritten) return;
      const transaction = db.transaction(PROVEN_STORE, "readwrite");
      transaction.objectStore(PROVEN_STORE).put({ id: PROVEN_KEY, ids });
      await transactionDone(transaction);
      provenWritten = text;
    },

    async collect(db, keep, listStores) {
      const lists = listStores.filter((name) => db.objectStoreNames.contains(name));
      const transaction = db.transaction([AUDIO_STORE, ...lists], "readwrite");
      const done = transactionDone(transaction);
      const audio = transaction.objectStore(AUDIO_STORE);
      const referenced = new Set(keep);
      for (const id of writing.keys()) referenced.add(id);
      // The lists are read in the same transaction as the deletes, so neither can change between;
      // the deletes are issued from the last read's callback, while the transaction is active.
      let present: IDBValidKey[] = [];
      let waiting = lists.length + 1;
      const readDone = () => {
        if (--waiting > 0) return;
        const tracks = new Set(present.filter((key) => pieceOwner(key) === null));
        for (const key of present) {
          const owner = pieceOwner(key);
          // A piece stays with its track's record, or while its track is being written.
          const kept =
            owner === null
              ? typeof key === "string" && referenced.has(key)
              : referenced.has(owner) && (tracks.has(owner) || writing.has(owner));
          if (kept) continue;
          audio.delete(key);
          if (owner === null && typeof key === "string") stored.delete(key);
        }
      };
      for (const name of lists) {
        const request = transaction.objectStore(name).getAll();
        request.onsuccess = () => {
          for (const id of referencedIds(request.result as unknown[])) referenced.add(id);
          readDone();
        };
      }
      const keys = audio.getAllKeys();
      keys.onsuccess = () => {
        present = keys.result;
        readDone();
      };
      await done;
    },

    letGo: endShared,
    inFlight: () => new Set(writing.keys()),
    isStored: (id) => stored.has(id),
    storedSize: (id) => stored.get(id)?.size,
  };
}

/** Track ids named by queue records (their own id) and saved playlist records (their tracks). */
export function referencedIds(records: readonly unknown[]): string[] {
  const ids: string[] = [];
  for (const record of records) {
    if (typeof record !== "object" || record === null) continue;
    const { id, tracks } = record as { id?: unknown; tracks?: unknown };
    if (Array.isArray(tracks)) {
      for (const entry of tracks) {
        const trackId = (entry as { id?: unknown } | null)?.id;
        if (typeof trackId === "string") ids.push(trackId);
      }
    } else if (typeof id === "string") {
      ids.push(id);
    }
  }
  return ids;
}
