// The local database: the queue and the saved playlists, audio included, kept across restarts in
// IndexedDB "rivo-player-db" version 4. Writes are incremental and run one at a time per store;
// a failed write leaves the store as it was and marks that store as not saved.
import { signal, type ReadonlySignal } from "@preact/signals-core";
import { createSerialWriter } from "./serial-writes";
import { createStoreSync } from "./store-sync";
import type { StoredPlaylist, StoredPlaylistTrack, StoredTrack } from "./track";

export const DATABASE_NAME = "rivo-player-db";
export const DATABASE_VERSION = 4;
/** Created in this order by the upgrade step, each with key path "id". */
export const STORE_NAMES = ["tracks", "playlists", "savedPlaylists", "currentQueue"] as const;
export const QUEUE_STORE = "currentQueue";
export const SAVED_PLAYLISTS_STORE = "savedPlaylists";

export type WritableStore = typeof QUEUE_STORE | typeof SAVED_PLAYLISTS_STORE;

/** A queue track as saved and loaded: the same fields as a saved playlist's track, file whole. */
export type QueueTrackRecord = StoredPlaylistTrack;

export interface LocalDatabase {
  /** The connection, shared by every operation of this database; do not close it. */
  open(): Promise<IDBDatabase>;
  loadQueue(): Promise<QueueTrackRecord[]>;
  saveQueue(tracks: readonly QueueTrackRecord[]): Promise<void>;
  clearStoredQueue(): Promise<void>;
  loadSavedPlaylists(): Promise<StoredPlaylist[]>;
  saveSavedPlaylists(playlists: readonly StoredPlaylist[]): Promise<void>;
  /** Stores whose last write failed; a store leaves the set with its next successful write. */
  readonly unsavedStores: ReadonlySignal<ReadonlySet<WritableStore>>;
  /** Completes once no write is running or waiting (tests, shutdown). */
  settled(): Promise<void>;
}

export interface LocalDatabaseOptions {
  /** Read at each open, so a page without IndexedDB fails its operations instead of its start. */
  indexedDB?: () => IDBFactory;
  /** The console line of a failed write. */
  logWriteFailure?: (text: string, error: unknown) => void;
}

const WRITE_FAILURE_TEXT: Record<WritableStore, string> = {
  currentQueue: "Failed to save current playlist:",
  savedPlaylists: "Failed to save saved playlists:",
};

export function upgradeStores(db: IDBDatabase): void {
  for (const name of STORE_NAMES) {
    if (!db.objectStoreNames.contains(name)) db.createObjectStore(name, { keyPath: "id" });
  }
}

function openConnection(factory: IDBFactory): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = factory.open(DATABASE_NAME, DATABASE_VERSION);
    request.onupgradeneeded = () => upgradeStores(request.result);
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

/** A File again: structured copies may come back as a plain Blob without name. */
function asFile(data: Blob | ArrayBuffer, name: string, type: string): File {
  if (data instanceof File && data.name === name) return data;
  return new File([data], name, { type });
}

function sameTrackFields(a: QueueTrackRecord, b: QueueTrackRecord): boolean {
  return (
    a.id === b.id &&
    a.title === b.title &&
    a.fileName === b.fileName &&
    a.durationSeconds === b.durationSeconds &&
    a.uploadedAt === b.uploadedAt &&
    a.file === b.file
  );
}

function samePlaylist(a: StoredPlaylist, b: StoredPlaylist): boolean {
  return (
    a.id === b.id &&
    a.name === b.name &&
    a.tracks.length === b.tracks.length &&
    a.tracks.every((track, index) => sameTrackFields(track, b.tracks[index]!))
  );
}

function storedPlaylistTrack(track: StoredPlaylistTrack): StoredPlaylistTrack {
  return {
    id: track.id,
    title: track.title,
    fileName: track.fileName,
    durationSeconds: track.durationSeconds,
    uploadedAt: track.uploadedAt,
    file: asFile(track.file, track.fileName, track.file.type),
  };
}

export function createLocalDatabase(options: LocalDatabaseOptions = {}): LocalDatabase {
  const factory = options.indexedDB ?? (() => globalThis.indexedDB);
  const logWriteFailure = options.logWriteFailure ?? ((text, error) => console.error(text, error));
  const unsavedStores = signal<ReadonlySet<WritableStore>>(new Set(), { name: "unsavedStores" });
  let connection: Promise<IDBDatabase> | null = null;

  function open(): Promise<IDBDatabase> {
    connection ??= openConnection(factory()).then(
      (db) => {
        // Another page asking for a newer version, or the system closing it: open afresh next time.
        db.onversionchange = () => {
          db.close();
          connection = null;
        };
        db.onclose = () => {
          connection = null;
        };
        return db;
      },
      (error: unknown) => {
        connection = null;
        throw error;
      },
    );
    return connection;
  }

  const queueSync = createStoreSync<QueueTrackRecord, StoredTrack>({
    store: QUEUE_STORE,
    same: sameTrackFields,
    async toRecord(track) {
      return {
        id: track.id,
        title: track.title,
        fileName: track.fileName,
        durationSeconds: track.durationSeconds,
        uploadedAt: track.uploadedAt,
        fileData: await track.file.arrayBuffer(),
        fileType: track.file.type,
      };
    },
    fromRecord(record) {
      return {
        id: record.id,
        title: record.title,
        fileName: record.fileName,
        durationSeconds: record.durationSeconds,
        uploadedAt: record.uploadedAt,
        file: asFile(record.fileData, record.fileName, record.fileType ?? ""),
      };
    },
  });

  const playlistSync = createStoreSync<StoredPlaylist, StoredPlaylist>({
    store: SAVED_PLAYLISTS_STORE,
    same: samePlaylist,
    toRecord: (playlist) => ({
      id: playlist.id,
      name: playlist.name,
      tracks: playlist.tracks.map((track) => ({
        id: track.id,
        title: track.title,
        fileName: track.fileName,
        durationSeconds: track.durationSeconds,
        uploadedAt: track.uploadedAt,
        file: track.file,
      })),
    }),
    fromRecord(record) {
      return {
        id: record.id,
        name: record.name,
        tracks: (record.tracks ?? []).map(storedPlaylistTrack),
      };
    },
  });

  function markSaved(store: WritableStore, saved: boolean): void {
    const next = new Set(unsavedStores.value);
    if (saved) next.delete(store);
    else next.add(store);
    if (next.size !== unsavedStores.value.size) unsavedStores.value = next;
  }

  function serial<T>(store: WritableStore, run: (db: IDBDatabase, value: T) => Promise<void>) {
    return createSerialWriter<T>(async (value) => {
      try {
        await run(await open(), value);
      } catch (error) {
        markSaved(store, false);
        logWriteFailure(WRITE_FAILURE_TEXT[store], error);
        throw error;
      }
      markSaved(store, true);
    });
  }

  const queueWriter = serial<readonly QueueTrackRecord[]>(QUEUE_STORE, (db, tracks) =>
    queueSync.write(db, tracks),
  );
  const playlistWriter = serial<readonly StoredPlaylist[]>(SAVED_PLAYLISTS_STORE, (db, lists) =>
    playlistSync.write(
      db,
      lists.map((list) => ({ id: list.id, name: list.name, tracks: list.tracks })),
    ),
  );

  return {
    open,
    async loadQueue() {
      return queueSync.load(await open());
    },
    saveQueue: (tracks) => queueWriter.write([...tracks]),
    clearStoredQueue: () => queueWriter.write([]),
    async loadSavedPlaylists() {
      return playlistSync.load(await open());
    },
    saveSavedPlaylists: (playlists) => playlistWriter.write([...playlists]),
    unsavedStores,
    async settled() {
      await Promise.all([queueWriter.settled(), playlistWriter.settled()]);
    },
  };
}

const defaultDatabase = createLocalDatabase();
const inUse = signal<LocalDatabase>(defaultDatabase, { name: "databaseInUse" });

/** The database the player's operations use. */
export const databaseInUse: ReadonlySignal<LocalDatabase> = inUse;

/** Points the player's operations at another database (tests); none restores the page's own. */
export function useDatabase(database: LocalDatabase | null): void {
  inUse.value = database ?? defaultDatabase;
}

export const openDatabase = (): Promise<IDBDatabase> => inUse.value.open();
export const loadQueue = (): Promise<QueueTrackRecord[]> => inUse.value.loadQueue();
export const saveQueue = (tracks: readonly QueueTrackRecord[]): Promise<void> =>
  inUse.value.saveQueue(tracks);
export const clearStoredQueue = (): Promise<void> => inUse.value.clearStoredQueue();
export const loadSavedPlaylists = (): Promise<StoredPlaylist[]> => inUse.value.loadSavedPlaylists();
export const saveSavedPlaylists = (playlists: readonly StoredPlaylist[]): Promise<void> =>
  inUse.value.saveSavedPlaylists(playlists);
