// The local database: the queue and the saved playlists, audio included, kept across restarts in
// IndexedDB "rivo-player-db" version 4. Writes are incremental and run one at a time per store;
// a failed write leaves the store as it was and marks that store as not saved.
//
// Each track's audio is stored once, in the "tracks" store, before any list refers to it; the
// queue and playlist records keep their fields but no longer carry the bytes. Records written
// before that carry their audio and are moved over by the first write after they load.
import { computed, signal, type ReadonlySignal } from "@preact/signals-core";
import {
  asFile,
  AudioNotKept,
  PIECE_BYTES,
  createAudioStore,
  readsWhole,
  type AudioSource,
  type PieceWriter,
} from "./audio-store";
import { transactionDone } from "./idb-requests";
import { createSerialWriter } from "./serial-writes";
import { createStoreSync, inTransaction, StaleKnowledge, type StoreSync } from "./store-sync";
import { ruleFields, sameRules } from "./rule-fields";
import type { StoredPlaylist, StoredPlaylistTrack, StoredTrack } from "./track";
import { audioSizeField, sameTrackRecordFields, trackRecordFields } from "./track-record";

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
  /** Completes once the store answers a small read of every store; fails with its error. */
  answers(): Promise<void>;
  /** Lets the connection go, so the next operation opens afresh (a store that stopped answering). */
  reconnect(): void;
  loadQueue(): Promise<QueueTrackRecord[]>;
  saveQueue(tracks: readonly QueueTrackRecord[]): Promise<void>;
  clearStoredQueue(): Promise<void>;
  /**
   * `shown` hears the first screen's playlists as soon as they are read (`whole` false), then
   * every playlist once all are read (`whole` true), both before any audio is looked up: each
   * track then carries its record's stand-in file (no bytes) until the result comes.
   */
  loadSavedPlaylists(
    shown?: (lists: StoredPlaylist[], whole: boolean) => void,
  ): Promise<StoredPlaylist[]>;
  saveSavedPlaylists(playlists: readonly StoredPlaylist[]): Promise<void>;
  /** Stores whose last write failed; a store leaves the set with its next successful write. */
  readonly unsavedStores: ReadonlySignal<ReadonlySet<WritableStore>>;
  /** Deletes stored audio that no stored or pending list names (left by a write cut off). */
  sweep(): Promise<void>;
  /** Completes once no write is running or waiting (tests, shutdown). */
  settled(): Promise<void>;
  /** Titles of the tracks whose audio the last failed write of each store could not keep. */
  readonly unkeptTitles: ReadonlySignal<readonly string[]>;
  /** Tracks left out at load because their stored audio is gone or incomplete. */
  readonly missingAudio: ReadonlySignal<readonly MissingAudio[]>;
  /** The stored copy of each track whose audio is kept, by track id: what plays from now on. */
  readonly storedAudio: ReadonlySignal<ReadonlyMap<string, File>>;
  /** A load or a store of audio under way, counted in tracks; null when none is. */
  readonly progress: ReadonlySignal<StorageProgress | null>;
  /** A change of a list is being written or waits to be. */
  readonly writing: ReadonlySignal<boolean>;
  /** The coach has seen which tracks were skipped. */
  dismissMissing(): void;
}

export interface MissingAudio {
  title: string;
  /** The playlist's name, or null for the queue. */
  playlist: string | null;
}

export interface StorageProgress {
  task: "loading" | "storing";
  /** Tracks. */
  done: number;
  total: number;
  /** Bytes of audio, when the task counts them (storing). */
  bytesDone?: number;
  bytesTotal?: number;
}

export interface LocalDatabaseOptions {
  /** Read at each open, so a page without IndexedDB fails its operations instead of its start. */
  indexedDB?: () => IDBFactory;
  /** The console line of a failed write. */
  logWriteFailure?: (text: string, error: unknown) => void;
  /** Bytes of each stored piece of a track's audio (tests use small ones). */
  audioPieceBytes?: number;
  /** Who copies and stores each track's pieces; the page itself unless told. */
  pieceWriter?: () => PieceWriter;
}

/** Changes waiting to be written: the latest state of each list that changed. */
interface ListsChange {
  queue?: readonly QueueTrackRecord[];
  playlists?: readonly StoredPlaylist[];
}

interface ListsOutcome {
  asked: ReadonlySet<WritableStore>;
  /** The error of each list whose records or audio could not be written. */
  failed: Map<WritableStore, unknown>;
}

interface CommitStep {
  names: string[];
  apply(transaction: IDBTransaction, fail: (error: unknown) => void): void;
  committed(): void;
}

/** Playlists read ahead of the rest at start: the first batch of cards drawn. */
const FIRST_SCREEN_PLAYLISTS = 12;

/** New audio above this is a large write: unreferenced audio is swept before it. */
const LARGE_WRITE_BYTES = PIECE_BYTES;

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

function sameTrackFields(a: QueueTrackRecord, b: QueueTrackRecord): boolean {
  return sameTrackRecordFields(a, b) && a.file === b.file;
}

function samePlaylist(a: StoredPlaylist, b: StoredPlaylist): boolean {
  return (
    a.id === b.id &&
    a.name === b.name &&
    sameRules(a, b) &&
    a.tracks.length === b.tracks.length &&
    a.tracks.every((track, index) => sameTrackFields(track, b.tracks[index]!))
  );
}

function storedPlaylistTrack(track: StoredPlaylistTrack): StoredPlaylistTrack {
  return {
    ...trackRecordFields(track),
    file: asFile(track.file, track.fileName, track.file.type),
    ...audioSizeField(track),
  };
}

/** The record's stand-in for audio that lives in the "tracks" store: same name and type, no bytes. */
function audioPlaceholder(file: File, fileName: string): File {
  return new File([], fileName, { type: file.type });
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

  async function answers(): Promise<void> {
    const db = await open();
    const transaction = db.transaction([...STORE_NAMES], "readonly");
    const done = transactionDone(transaction);
    for (const name of STORE_NAMES) transaction.objectStore(name).count();
    await done;
  }

  function reconnect(): void {
    const was = connection;
    connection = null;
    // Closing waits for the old connection's transactions; nothing waits for the close.
    void was?.then((db) => db.close()).catch(() => {});
  }

  const audio = createAudioStore({
    pieceBytes: options.audioPieceBytes,
    pieceWriter: options.pieceWriter,
  });
  // Records are written only after their audio is kept, so the stored size is known then.
  const audioSize = (track: QueueTrackRecord) => audio.storedSize(track.id) ?? track.file.size;

  const queueSync = createStoreSync<QueueTrackRecord, StoredTrack>({
    store: QUEUE_STORE,
    same: sameTrackFields,
    toRecord(track) {
      return {
        ...trackRecordFields(track),
        fileData: new ArrayBuffer(0),
        fileType: track.file.type,
        audioSize: audioSize(track),
      };
    },
    fromRecord(record) {
      return {
        ...trackRecordFields(record),
        file: asFile(record.fileData ?? new ArrayBuffer(0), record.fileName, record.fileType ?? ""),
        ...audioSizeField(record),
      };
    },
  });

  const playlistSync = createStoreSync<StoredPlaylist, StoredPlaylist>({
    store: SAVED_PLAYLISTS_STORE,
    same: samePlaylist,
    toRecord: (playlist) => ({
      id: playlist.id,
      name: playlist.name,
      ...ruleFields(playlist),
      tracks: playlist.tracks.map((track) => ({
        ...trackRecordFields(track),
        file: audioPlaceholder(track.file, track.fileName),
        audioSize: audioSize(track),
      })),
    }),
    fromRecord(record) {
      return {
        id: record.id,
        name: record.name,
        ...ruleFields(record),
        tracks: (record.tracks ?? []).map(storedPlaylistTrack),
      };
    },
  });

  const unkept = signal<ReadonlyMap<WritableStore, readonly string[]>>(new Map());
  const unkeptTitles = signal<readonly string[]>([], { name: "unkeptTitles" });
  const missingAudio = signal<readonly MissingAudio[]>([], { name: "missingAudio" });
  const storedAudio = signal<ReadonlyMap<string, File>>(new Map(), { name: "storedAudio" });
  const progress = signal<StorageProgress | null>(null, { name: "storageProgress" });
  // The lists last asked for, written or not: their audio must outlive any clean-up.
  const latest: Record<WritableStore, ReadonlySet<string>> = {
    currentQueue: new Set(),
    savedPlaylists: new Set(),
  };

  function setUnkept(store: WritableStore, titles: readonly string[]): void {
    const next = new Map(unkept.value);
    if (titles.length > 0) next.set(store, titles);
    else next.delete(store);
    unkept.value = next;
    unkeptTitles.value = [...new Set([...next.values()].flat())];
  }

  function markSaved(store: WritableStore, saved: boolean): void {
    const next = new Set(unsavedStores.value);
    if (saved) next.delete(store);
    else next.add(store);
    if (next.size !== unsavedStores.value.size) unsavedStores.value = next;
  }

  /** Counts one task's tracks, and bytes when given, into the shared progress figure. */
  function track(task: StorageProgress["task"], total: number, bytes = 0) {
    if (total === 0) return { step() {}, bytes(_count: number) {}, end() {} };
    const base = progress.value ?? { task, done: 0, total: 0 };
    const next: StorageProgress = { task, done: base.done, total: base.total + total };
    if (bytes > 0 || base.bytesTotal !== undefined) {
      next.bytesDone = base.bytesDone ?? 0;
      next.bytesTotal = (base.bytesTotal ?? 0) + bytes;
    }
    progress.value = next;
    let left = total;
    let bytesLeft = bytes;
    const add = (tracks: number, count: number) => {
      const now = progress.value;
      if (!now) return;
      const moved = { ...now, done: now.done + tracks };
      if (now.bytesDone !== undefined) moved.bytesDone = now.bytesDone + count;
      progress.value = moved;
    };
    return {
      step() {
        left -= 1;
        add(1, 0);
      },
      bytes(count: number) {
        const counted = Math.min(count, bytesLeft);
        bytesLeft -= counted;
        add(0, counted);
      },
      end() {
        add(left, bytesLeft);
        const now = progress.value;
        if (now && now.done >= now.total) progress.value = null;
      },
    };
  }

  function publishStored(copies: ReadonlyMap<string, File>): void {
    const known = storedAudio.value;
    const fresh = [...copies].filter(([id, file]) => known.get(id) !== file);
    if (fresh.length === 0) return;
    storedAudio.value = new Map([...known, ...fresh]);
  }

  /** Stores every track's audio not stored yet; fails naming each track whose audio was not kept. */
  async function keepAudio(
    db: IDBDatabase,
    store: WritableStore,
    sources: readonly AudioSource[],
  ): Promise<void> {
    const todo = sources.filter((source) => !audio.isStored(source.id));
    const counter = track(
      "storing",
      todo.length,
      todo.reduce((sum, source) => sum + source.file.size, 0),
    );
    const copies = new Map<string, File>();
    const failed: string[] = [];
    const causes: unknown[] = [];
    try {
      // One track's pieces after another, so only one piece of audio is in memory at a time;
      // each stored copy is read back once its writer let go, while the next track is stored.
      const readBacks: Promise<PromiseSettledResult<File>>[] = [];
      for (const source of sources) {
        let piecesStored = () => {};
        const next = new Promise<void>((resolve) => (piecesStored = resolve));
        const counted = todo.includes(source) ? counter.bytes : undefined;
        const whole = audio.ensure(db, source, counted, piecesStored);
        const settled = whole.then(
          (value) => ({ status: "fulfilled", value }) as const,
          (reason: unknown) => ({ status: "rejected", reason }) as const,
        );
        readBacks.push(settled.finally(() => todo.includes(source) && counter.step()));
        await Promise.race([next, settled]);
      }
      audio.letGo();
      const outcomes = await Promise.all(readBacks);
      outcomes.forEach((outcome, index) => {
        const source = sources[index]!;
        if (outcome.status === "fulfilled") copies.set(source.id, outcome.value);
        else {
          failed.push(source.title || source.fileName);
          causes.push(outcome.reason);
        }
      });
    } finally {
      counter.end();
    }
    publishStored(copies);
    setUnkept(store, failed);
    if (failed.length > 0) throw new AudioNotKept(failed, causes);
  }

  // Tracks a list named at the last clean-up or since: audio becomes unheld only when one of them
  // leaves the lists, so a reorder, a rename or a measurement reads no other list to clean up.
  // Null until this page has cleaned up once (the start-up sweep does), for what earlier runs left.
  let heldSinceCollect: Set<string> | null = null;
  const held = () => new Set([...latest.currentQueue, ...latest.savedPlaylists]);

  /** Deletes the audio no list refers to any more, stored or still to be written. */
  async function collectAudio(db: IDBDatabase): Promise<void> {
    const keep = held();
    await audio.collect(db, keep, [QUEUE_STORE, SAVED_PLAYLISTS_STORE]);
    heldSinceCollect = keep;
  }

  /** After a write: cleans up when a track left the lists or the write failed (pieces cut short). */
  function collectIfDropped(db: IDBDatabase, failed: boolean): Promise<void> {
    const keep = held();
    const since = heldSinceCollect;
    if (failed || !since || [...since].some((id) => !keep.has(id))) return collectAudio(db);
    for (const id of keep) since.add(id);
    return Promise.resolve();
  }

  function heldAtLoad(ids: readonly string[]): void {
    for (const id of ids) heldSinceCollect?.add(id);
  }

  function report(outcome: ListsOutcome): void {
    for (const store of [QUEUE_STORE, SAVED_PLAYLISTS_STORE] as const) {
      if (!outcome.asked.has(store)) continue;
      const failed = outcome.failed.has(store);
      markSaved(store, !failed);
      if (failed) logWriteFailure(WRITE_FAILURE_TEXT[store], outcome.failed.get(store));
    }
  }

  /** One list's share of a transaction across lists; null when the list is not asked for, or the store already holds it. */
  async function commitStep<Item>(
    db: IDBDatabase,
    sync: StoreSync<Item>,
    items: readonly Item[] | undefined,
  ): Promise<CommitStep | null> {
    if (!items) return null;
    const write = await sync.prepare(items);
    if (!write) return null;
    return {
      names: sync.storesFor(db),
      apply: (transaction, fail) => sync.apply(transaction, write, fail),
      committed: () => sync.committed(write),
    };
  }

  /**
   * Writes the records of the changed lists in one transaction, so a change that spans the queue
   * and the playlists (a routine's settings, say) lands whole or not at all.
   */
  async function commitLists(db: IDBDatabase, change: ListsChange): Promise<void> {
    for (let attempt = 0; ; attempt++) {
      const steps = (
        await Promise.all([
          commitStep(db, queueSync, change.queue),
          commitStep(db, playlistSync, change.playlists),
        ])
      ).filter((step) => step !== null);
      if (steps.length === 0) return;
      try {
        await inTransaction(
          db,
          steps.flatMap((step) => step.names),
          (transaction, fail) => {
            for (const step of steps) step.apply(transaction, fail);
          },
        );
        for (const step of steps) step.committed();
        return;
      } catch (error) {
        if (!(error instanceof StaleKnowledge) || attempt > 0) throw error;
        queueSync.forget();
        playlistSync.forget();
      }
    }
  }

  /**
   * The lists' records go first, so what the coach sees names its tracks even if the player is
   * cut off while their audio is still being stored; the audio follows, one track at a time.
   * After a cut-off, the tracks whose audio is whole load, and the others are named as missing.
   */
  async function writeLists(change: ListsChange): Promise<ListsOutcome> {
    const asked = new Set<WritableStore>();
    if (change.queue) asked.add(QUEUE_STORE);
    if (change.playlists) asked.add(SAVED_PLAYLISTS_STORE);
    const outcome: ListsOutcome = { asked, failed: new Map() };
    const playlistTracks = (change.playlists ?? []).flatMap((list) => list.tracks);
    let db: IDBDatabase;
    try {
      db = await open();
      const fresh = [...(change.queue ?? []), ...playlistTracks].filter(
        (source) => !audio.isStored(source.id),
      );
      // Audio no list names any more (a write cut off earlier) must not take the room this needs.
      if (fresh.reduce((sum, source) => sum + source.file.size, 0) > LARGE_WRITE_BYTES) {
        await collectAudio(db).catch(() => {});
      }
      await commitLists(db, change);
    } catch (error) {
      for (const store of asked) outcome.failed.set(store, error);
      report(outcome);
      return outcome;
    }
    if (change.queue) {
      await keepAudio(db, QUEUE_STORE, change.queue).catch((error: unknown) => {
        outcome.failed.set(QUEUE_STORE, error);
      });
    }
    if (change.playlists) {
      await keepAudio(db, SAVED_PLAYLISTS_STORE, playlistTracks).catch((error: unknown) => {
        outcome.failed.set(SAVED_PLAYLISTS_STORE, error);
      });
    }
    report(outcome);
    // Clean-up is housekeeping: a failure here loses nothing and is tried again next time. It runs
    // after a failure too, so pieces a full disk cut short do not stay.
    await collectIfDropped(db, outcome.failed.size > 0).catch(() => {});
    // After the clean-up, so the record names only audio still kept.
    await audio.keepProven(db).catch(() => {});
    return outcome;
  }

  const listsWriter = createSerialWriter<ListsChange, ListsOutcome>(
    writeLists,
    (waiting, newer) => ({
      ...waiting,
      ...newer,
    }),
  );

  const writesUnderWay = signal(0, { name: "writesUnderWay" });
  const writing = computed(() => writesUnderWay.value > 0, { name: "writing" });

  async function writeList(store: WritableStore, change: ListsChange): Promise<void> {
    // Counted without reading the signal: a write is asked for from inside the lists' mirror
    // effects, which must not come to depend on it.
    writesUnderWay.value = writesUnderWay.peek() + 1;
    try {
      const outcome = await listsWriter.write(change);
      if (outcome.failed.has(store)) throw outcome.failed.get(store);
    } finally {
      writesUnderWay.value = writesUnderWay.peek() - 1;
    }
  }

  /**
   * Gives each loaded track its audio: the stored copy from "tracks", or, for a record that still
   * carries its audio, that audio when it reads whole. Tracks without audio are reported missing.
   */
  async function resolveAudio<R extends QueueTrackRecord>(
    db: IDBDatabase,
    records: readonly R[],
  ): Promise<{ audioOf: Map<string, File>; carried: number }> {
    const counter = track("loading", records.length);
    try {
      const inTracks = records.filter((record) => typeof record.audioSize === "number");
      const found = await audio.read(
        db,
        inTracks.map((record) => record.id),
      );
      const audioOf = new Map<string, File>();
      for (const record of inTracks) {
        const file = found.get(record.id);
        if (file && file.size === record.audioSize) audioOf.set(record.id, file);
        counter.step();
      }
      let carried = 0;
      await Promise.all(
        records
          .filter((record) => typeof record.audioSize !== "number")
          .map(async (record) => {
            // Audio kept the old way may have been left empty or cut short by a full disk.
            if (record.file.size > 0 && (await readsWhole(record.file, record.file.size))) {
              audioOf.set(record.id, record.file);
              carried += 1;
            }
            counter.step();
          }),
      );
      return { audioOf, carried };
    } finally {
      counter.end();
    }
  }

  function withAudio<R extends QueueTrackRecord>(record: R, file: File): R {
    const { audioSize: _size, ...rest } = record;
    return { ...rest, file } as R;
  }

  function reportMissing(found: readonly MissingAudio[]): void {
    if (found.length > 0) missingAudio.value = [...missingAudio.value, ...found];
  }

  return {
    open,
    answers,
    reconnect,
    async loadQueue() {
      const db = await open();
      const records = await queueSync.load(db);
      heldAtLoad(records.map((record) => record.id));
      const { audioOf, carried } = await resolveAudio(db, records);
      const kept = records.filter((record) => audioOf.has(record.id));
      reportMissing(
        records
          .filter((record) => !audioOf.has(record.id))
          .map((record) => ({ title: record.title || record.fileName, playlist: null })),
      );
      // Tracks left out, or audio still inside the records: the next write rewrites the store.
      const loaded = kept.map((record) => withAudio(record, audioOf.get(record.id)!));
      if (kept.length < records.length || carried > 0) queueSync.forget();
      else queueSync.adopt(loaded);
      return loaded;
    },
    saveQueue(tracks) {
      latest.currentQueue = new Set(tracks.map((t) => t.id));
      return writeList(QUEUE_STORE, { queue: [...tracks] });
    },
    clearStoredQueue() {
      latest.currentQueue = new Set();
      return writeList(QUEUE_STORE, { queue: [] });
    },
    async loadSavedPlaylists(shown) {
      const db = await open();
      // The cards need the records alone; looking up every track's audio grows with the library.
      const standingIn = (lists: StoredPlaylist[]) =>
        lists.map((list) => ({
          ...list,
          tracks: list.tracks.map((record) => withAudio(record, record.file)),
        }));
      const lists = await playlistSync.load(
        db,
        shown && {
          count: FIRST_SCREEN_PLAYLISTS,
          shown: (first) => shown(standingIn(first), false),
        },
      );
      heldAtLoad(lists.flatMap((list) => list.tracks.map((track) => track.id)));
      shown?.(standingIn(lists), true);
      const { audioOf, carried } = await resolveAudio(
        db,
        lists.flatMap((list) => list.tracks),
      );
      const missing: MissingAudio[] = [];
      const loaded = lists.map((list) => ({
        ...list,
        tracks: list.tracks.flatMap((record) => {
          const file = audioOf.get(record.id);
          if (file) return [withAudio(record, file)];
          missing.push({ title: record.title || record.fileName, playlist: list.name });
          return [];
        }),
      }));
      reportMissing(missing);
      if (missing.length > 0 || carried > 0) playlistSync.forget();
      else playlistSync.adopt(loaded);
      return loaded;
    },
    saveSavedPlaylists(playlists) {
      latest.savedPlaylists = new Set(playlists.flatMap((list) => list.tracks.map((t) => t.id)));
      return writeList(SAVED_PLAYLISTS_STORE, {
        playlists: playlists.map((list) => ({
          id: list.id,
          name: list.name,
          ...ruleFields(list),
          tracks: list.tracks,
        })),
      });
    },
    async sweep() {
      const db = await open();
      await collectAudio(db);
      await audio.keepProven(db);
    },
    unsavedStores,
    settled: () => listsWriter.settled(),
    unkeptTitles,
    missingAudio,
    storedAudio,
    progress,
    writing,
    dismissMissing() {
      missingAudio.value = [];
    },
  };
}
