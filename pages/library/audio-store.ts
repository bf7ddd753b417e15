// Each track's audio, stored once in the "tracks" store under the track's id and shared by the
// queue and every saved playlist that holds the track. The audio is kept as a Blob, so the web
// view copies it file to file instead of through memory; because a full disk can leave such a
// copy empty or cut short without any error, every write is checked by reading it back afresh.
import { requestResult, transactionDone } from "./idb-requests";

export const AUDIO_STORE = "tracks";

/** One track's audio in the "tracks" store. */
export interface StoredAudio {
  id: string;
  fileName: string;
  fileType: string;
  /** Bytes of the audio as the track had it; the stored copy must read back as many. */
  size: number;
  audio: Blob;
  storedAt: string;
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

/** Read in pieces, so a large file is never held twice in memory while it is copied. */
const COPY_PIECE_BYTES = 8 * 1024 * 1024;

/** The file's bytes as a Blob of their own, no longer backed by the original file. */
export async function detachedCopy(file: Blob): Promise<Blob> {
  const pieces: Blob[] = [];
  for (let at = 0; at < file.size; at += COPY_PIECE_BYTES) {
    const piece = await file.slice(at, Math.min(file.size, at + COPY_PIECE_BYTES)).arrayBuffer();
    pieces.push(new Blob([piece]));
  }
  return new Blob(pieces, { type: file.type });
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
    typeof record.fileName === "string"
  );
}

export interface AudioStore {
  /** Stores the track's audio unless it already is; completes once a fresh read proves it whole. */
  ensure(db: IDBDatabase, source: AudioSource): Promise<File>;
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
}

export function createAudioStore(now: () => Date = () => new Date()): AudioStore {
  const stored = new Map<string, File>();
  const writing = new Map<string, Promise<File>>();

  async function readRecord(db: IDBDatabase, id: string): Promise<StoredAudio | null> {
    const value: unknown = await requestResult(
      db.transaction(AUDIO_STORE, "readonly").objectStore(AUDIO_STORE).get(id),
    );
    return isStoredAudio(value) ? value : null;
  }

  async function remove(db: IDBDatabase, id: string): Promise<void> {
    const transaction = db.transaction(AUDIO_STORE, "readwrite");
    transaction.objectStore(AUDIO_STORE).delete(id);
    await transactionDone(transaction);
  }

  async function write(db: IDBDatabase, source: AudioSource): Promise<File> {
    const file = source.file;
    const record: StoredAudio = {
      id: source.id,
      fileName: source.fileName,
      fileType: file.type,
      size: file.size,
      audio: file,
      storedAt: now().toISOString(),
    };
    // The web view keeps a stored file-backed Blob tied to the original file for the rest of the
    // session, so the bytes are copied out first: the stored audio must not need the stick.
    const bytes = await detachedCopy(file);
    if (bytes.size !== file.size) throw new Error(`${source.fileName} could not be read whole.`);
    record.audio = bytes;
    try {
      const transaction = db.transaction(AUDIO_STORE, "readwrite");
      transaction.objectStore(AUDIO_STORE).put(record);
      await transactionDone(transaction);
      // A fresh read, not the value just handed over: only what reached the disk counts.
      const back = await readRecord(db, source.id);
      if (!back || !(await readsWhole(back.audio, file.size))) {
        throw new Error(`The stored copy of ${source.fileName} is incomplete.`);
      }
      const copy = asFile(back.audio, back.fileName, back.fileType);
      stored.set(source.id, copy);
      return copy;
    } catch (error) {
      // A broken copy must not pass for the audio later.
      await remove(db, source.id).catch(() => {});
      throw error;
    }
  }

  return {
    ensure(db, source) {
      const known = stored.get(source.id);
      if (known) return Promise.resolve(known);
      let pending = writing.get(source.id);
      if (!pending) {
        pending = write(db, source).finally(() => writing.delete(source.id));
        writing.set(source.id, pending);
      }
      return pending;
    },

    async read(db, ids) {
      const transaction = db.transaction(AUDIO_STORE, "readonly");
      const objects = transaction.objectStore(AUDIO_STORE);
      const values = await Promise.all(ids.map((id) => requestResult(objects.get(id))));
      const found = new Map<string, File>();
      await Promise.all(
        values.map(async (value: unknown) => {
          if (!isStoredAudio(value) || !(await readsWhole(value.audio, value.size))) return;
          const file = asFile(value.audio, value.fileName, value.fileType);
          found.set(value.id, file);
          stored.set(value.id, file);
        }),
      );
      return found;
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
        for (const key of present) {
          if (typeof key === "string" && referenced.has(key)) continue;
          audio.delete(key);
          if (typeof key === "string") stored.delete(key);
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
