// Start-up loads of the queue and the saved playlists, then every change of either list mirrored
// to the local database. Nobody waits for a mirror write; a failed one shows as "not saved".
import { playUrlOf } from "./timer-fields";
import { computed, effect, signal, type ReadonlySignal } from "@preact/signals-core";
import type { Collections } from "./collections";
import type { LocalDatabase, QueueTrackRecord } from "./database";
import type { QueueStore } from "./queue-store";
import { uniquePlaylistName } from "./playlist-names";
import { readUntilAnswered, type ReadTimers } from "./store-reads";
import { createStoredAudioSwap } from "./stored-audio";
import type { UndoWindow } from "./undo-window";
import { ruleFields } from "./rule-fields";
import { rebuildTrack, type Playlist, type StoredPlaylist, type Track } from "./track";
import { trackRecordFields } from "./track-record";

export interface StartOptions {
  makeUrl?: (file: File) => string;
  logError?: (text: string, error: unknown) => void;
  /** The clock of the retried start-up reads; the page's timers when absent. */
  timers?: ReadTimers;
}

export function toQueueRecord(track: Track): QueueTrackRecord {
  return { ...trackRecordFields(track), file: track.file };
}

export function toStoredPlaylist(playlist: Playlist): StoredPlaylist {
  return {
    id: playlist.id,
    name: playlist.name,
    ...ruleFields(playlist),
    tracks: playlist.tracks.map(toQueueRecord),
  };
}

/**
 * Mirrors `source` with `write` from the first run (when the list changed while it loaded) or from
 * the first change (otherwise: a load never writes back what it read, so a list that could not be
 * read, or whose audio could not, is not overwritten by what the load made of it).
 */
function mirror<T>(source: { readonly value: T }, skipFirst: boolean, write: (value: T) => void) {
  let first = true;
  return effect(() => {
    const value = source.value;
    if (first && skipFirst) {
      first = false;
      return;
    }
    first = false;
    write(value);
  });
}

type PersistedQueue = Pick<QueueStore, "queue" | "setQueue" | "replaceTracks">;

export interface PersistenceParts {
  database: LocalDatabase;
  collections: Pick<Collections, "savedPlaylists">;
  queue: PersistedQueue;
  /** The routine the session holds: its audio moves to the stored copy once it is let go. */
  current?: ReadonlySignal<Track | null>;
  /** Routines the element holds besides the current one, which keep their source as it does. */
  sounding?: ReadonlySignal<readonly (Track | null | undefined)[]>;
  /** What the stored lists keep instead of the live ones while a change can still be undone. */
  kept?: Pick<UndoWindow, "storedQueue" | "storedPlaylists">;
}

export interface Persistence {
  /** The stored queue's first read has ended (read, empty or failed). */
  readonly queueLoaded: ReadonlySignal<boolean>;
  readonly savedPlaylistsLoaded: ReadonlySignal<boolean>;
  /** A change of the queue or the saved playlists could not be written to the local database. */
  readonly notSaved: ReadonlySignal<boolean>;
  /**
   * A stored list could not be read yet (a full disk, a damaged or held store): nothing is written
   * until it is, and the read is tried again meanwhile.
   */
  readonly unread: ReadonlySignal<boolean>;
  /** The stored playlists have been read: an empty list now means there are none. */
  readonly storedPlaylistsKnown: ReadonlySignal<boolean>;
  /** The stored queue has been read: an empty queue now means there is none. */
  readonly storedQueueKnown: ReadonlySignal<boolean>;
  /** Loads both lists from the database, then mirrors their changes. Returns the stop. */
  start(options?: StartOptions): () => void;
}

/** The saved playlist that keeps a stored queue the coach replaced before it could be read. */
export const EARLIER_QUEUE_NAME = "Earlier session queue";

export function createPersistence(parts: PersistenceParts): Persistence {
  const { database, queue: store } = parts;
  const { savedPlaylists } = parts.collections;
  const kept = parts.kept;
  const storedQueue = computed(() =>
    kept ? kept.storedQueue(store.queue.value) : store.queue.value,
  );
  const storedPlaylists = computed(() =>
    kept ? kept.storedPlaylists(savedPlaylists.value) : savedPlaylists.value,
  );
  const queueLoaded = signal(false, { name: "queueLoaded" });
  const savedPlaylistsLoaded = signal(false, { name: "savedPlaylistsLoaded" });
  const unreadLists = signal<ReadonlySet<"queue" | "playlists">>(new Set(), {
    name: "unreadLists",
  });
  const unread = computed(() => unreadLists.value.size > 0, { name: "storeUnread" });
  const storedPlaylistsKnown = computed(
    () => savedPlaylistsLoaded.value && !unreadLists.value.has("playlists"),
    { name: "storedPlaylistsKnown" },
  );
  const storedQueueKnown = computed(() => queueLoaded.value && !unreadLists.value.has("queue"), {
    name: "storedQueueKnown",
  });
  const notSaved = computed(() => database.unsavedStores.value.size > 0, { name: "notSaved" });

  function markUnread(list: "queue" | "playlists", isUnread: boolean): void {
    const next = new Set(unreadLists.value);
    if (isUnread) next.add(list);
    else next.delete(list);
    if (next.size !== unreadLists.value.size) unreadLists.value = next;
  }

  function start(options: StartOptions = {}): () => void {
    const makeUrl = options.makeUrl;
    const logError = options.logError ?? ((text, error) => console.error(text, error));
    const stops: Array<() => void> = [];
    let stopped = false;
    queueLoaded.value = false;
    savedPlaylistsLoaded.value = false;
    unreadLists.value = new Set();

    const ignore = () => {
      // The database marks the store as not saved and logs the failure.
    };

    const initialPlaylists = savedPlaylists.value;
    // What each read left on the screen, and whether that already differs from the store (the
    // coach changed the list before it was read). A list changed after its read differs from it
    // when mirroring begins, and is written too.
    let queueAsRead: { value: readonly Track[]; changed: boolean } | null = null;
    let playlistsAsRead: { value: readonly Playlist[]; changed: boolean } | null = null;
    const unchanged = <T>(now: T, read: { value: T; changed: boolean }) =>
      !read.changed && now === read.value;

    // Nothing is written, and nothing swept, until both lists are read: a write over records the
    // page never read would tear what the coach set up, and a sweep could take audio a list it
    // could not read still names.
    function bothRead(): void {
      if (stopped || queueAsRead === null || playlistsAsRead === null) return;
      stops.push(mirrorQueue(unchanged(store.queue.value, queueAsRead)));
      stops.push(mirrorPlaylists(unchanged(savedPlaylists.value, playlistsAsRead)));
      database.sweep().catch(() => {});
    }

    function reading<T>(
      list: "queue" | "playlists",
      load: () => Promise<T>,
      failureText: string,
      onRead: (value: T) => void,
      loaded: { value: boolean },
    ) {
      let logged = "";
      return readUntilAnswered({
        load,
        answers: () => database.answers(),
        reconnect: () => database.reconnect(),
        timers: options.timers,
        onRead(value) {
          if (stopped) return;
          onRead(value);
          markUnread(list, false);
          loaded.value = true;
          bothRead();
        },
        onFailure(error) {
          if (stopped) return;
          // Said once per cause; the read goes on being tried.
          if (String(error) !== logged) logError(failureText, error);
          logged = String(error);
          markUnread(list, true);
          loaded.value = true;
        },
      });
    }

    stops.push(
      reading(
        "queue",
        () => database.loadQueue(),
        "Failed to load current playlist:",
        (records) => {
          const stored = records.map((record) => rebuildTrack(record, makeUrl));
          const queuedMeanwhile = store.queue.value.length > 0;
          if (stored.length > 0 && !queuedMeanwhile) store.setQueue(stored);
          else if (stored.length > 0) {
            // The coach set up a queue before the stored one could be read: theirs stays, and the
            // stored one is kept as a playlist, so neither is lost.
            const taken = savedPlaylists.value.map((playlist) => playlist.name);
            savedPlaylists.value = [
              ...savedPlaylists.value,
              {
                id: crypto.randomUUID(),
                name: uniquePlaylistName(EARLIER_QUEUE_NAME, taken),
                tracks: stored,
              },
            ];
          }
          queueAsRead = { value: store.queue.value, changed: queuedMeanwhile };
        },
        queueLoaded,
      ),
    );

    // The stored playlists as shown before their audio was looked up, and the stand-in file of
    // every track shown so (the first screen's read and the whole one).
    let shownEarly: { value: readonly Playlist[]; added: boolean } | null = null;
    let firstScreen: { value: readonly Playlist[]; ids: ReadonlySet<string> } | null = null;
    const standIns = new Set<File>();

    const asPlaylist = (record: StoredPlaylist): Playlist => ({
      id: record.id,
      name: record.name,
      ...ruleFields(record),
      tracks: record.tracks.map((track) => rebuildTrack(track, makeUrl)),
    });

    /** The first screen's playlists shown, then all: true when the coach changed them between. */
    function showEarly(records: readonly StoredPlaylist[], whole: boolean): boolean {
      for (const record of records) for (const track of record.tracks) standIns.add(track.file);
      if (!whole) {
        showPlaylists(records);
        firstScreen = { value: savedPlaylists.value, ids: new Set(records.map((r) => r.id)) };
        return false;
      }
      const first = firstScreen;
      if (!first || savedPlaylists.value === first.value) return showPlaylists(records);
      // The coach changed the first screen's playlists before the rest were read: theirs stay,
      // the rest follow them.
      const now = savedPlaylists.value;
      const rest = records.filter((record) => !first.ids.has(record.id)).map(asPlaylist);
      savedPlaylists.value = [
        ...now.filter((playlist) => first.ids.has(playlist.id)),
        ...rest,
        ...now.filter((playlist) => !first.ids.has(playlist.id)),
      ];
      return true;
    }

    /** The loaded playlists on screen, after the ones made while they were read. */
    function showPlaylists(records: readonly StoredPlaylist[]): boolean {
      const loaded = records.map(asPlaylist);
      // Playlists made while the stored ones were read are kept after them, under names of
      // their own.
      const loadedIds = new Set(loaded.map((playlist) => playlist.id));
      const taken = loaded.map((playlist) => playlist.name);
      const addedMeanwhile = savedPlaylists.value
        .filter((playlist) => !initialPlaylists.includes(playlist) && !loadedIds.has(playlist.id))
        .map((playlist) => {
          const name = uniquePlaylistName(playlist.name, taken);
          taken.push(name);
          return name === playlist.name ? playlist : { ...playlist, name };
        });
      if (loaded.length > 0) savedPlaylists.value = [...loaded, ...addedMeanwhile];
      return addedMeanwhile.length > 0;
    }

    /**
     * The audio of the playlists shown early has been looked up: every track still on its stand-in
     * (wherever the coach moved it meanwhile) plays from its stored copy, or leaves the lists when
     * its audio is gone. True when the coach changed the lists meanwhile.
     */
    function settleShown(
      early: { value: readonly Playlist[]; added: boolean },
      records: readonly StoredPlaylist[],
    ): boolean {
      const changed = early.added || savedPlaylists.value !== early.value;
      const found = new Map(records.flatMap((record) => record.tracks).map((t) => [t.id, t.file]));
      const settle = (tracks: readonly Track[]): Track[] | null => {
        let moved = false;
        const next = tracks.flatMap((track) => {
          if (!standIns.has(track.file)) return [track];
          moved = true;
          const file = found.get(track.id);
          if (!file) return [];
          // A timer keeps playing through its own address.
          const url = playUrlOf({ ...track, file }, makeUrl ?? ((f) => URL.createObjectURL(f)));
          return [{ ...track, file, url }];
        });
        return moved ? next : null;
      };
      const lists = savedPlaylists.value.map((playlist) => {
        const tracks = settle(playlist.tracks);
        return tracks ? { ...playlist, tracks } : playlist;
      });
      if (lists.some((playlist, i) => playlist !== savedPlaylists.value[i])) {
        savedPlaylists.value = lists;
      }
      const queued = settle(store.queue.value);
      if (queued && queued.length === store.queue.value.length) store.replaceTracks(queued);
      // Sent to the session before the audio was read, and some of it is gone: it cannot play.
      else if (queued) store.setQueue(queued);
      return changed;
    }

    stops.push(
      reading(
        "playlists",
        () =>
          database.loadSavedPlaylists((records, whole) => {
            if (stopped || shownEarly || (!whole && firstScreen)) return;
            const added = showEarly(records, whole);
            if (whole) shownEarly = { value: savedPlaylists.value, added };
          }),
        "Failed to load saved playlists:",
        (records) => {
          const early = shownEarly;
          shownEarly = null;
          firstScreen = null;
          const changed = early ? settleShown(early, records) : showPlaylists(records);
          playlistsAsRead = { value: savedPlaylists.value, changed };
        },
        savedPlaylistsLoaded,
      ),
    );

    // Tracks whose audio is stored play from the stored copy from then on. The current track, and
    // any other the element holds (the one a countdown leads into), keeps its URL until let go, so
    // audio the element holds never loses its source and stays the one a press on its row pauses.
    const swap = createStoredAudioSwap(() => database.storedAudio.value, makeUrl);
    stops.push(
      effect(() => {
        const current = parts.current?.value ?? null;
        const held = [current, ...(parts.sounding?.value ?? [])];
        const keep = new Set(held.flatMap((track) => (track ? [track.id] : [])));
        const nextQueue = swap.tracks(store.queue.value, keep);
        if (nextQueue !== store.queue.value) store.replaceTracks(nextQueue);
        const nextPlaylists = swap.playlists(savedPlaylists.value, keep);
        if (nextPlaylists !== savedPlaylists.value) savedPlaylists.value = nextPlaylists;
      }),
    );

    function mirrorQueue(skipFirst: boolean) {
      return mirror(storedQueue, skipFirst, (tracks) => {
        const written =
          tracks.length > 0
            ? database.saveQueue(tracks.map(toQueueRecord))
            : database.clearStoredQueue();
        written.catch(ignore);
      });
    }

    function mirrorPlaylists(skipFirst: boolean) {
      return mirror(storedPlaylists, skipFirst, (playlists) => {
        database.saveSavedPlaylists(playlists.map(toStoredPlaylist)).catch(ignore);
      });
    }

    return () => {
      stopped = true;
      for (const stop of stops) stop();
    };
  }

  return {
    queueLoaded,
    savedPlaylistsLoaded,
    notSaved,
    unread,
    storedPlaylistsKnown,
    storedQueueKnown,
    start,
  };
}
