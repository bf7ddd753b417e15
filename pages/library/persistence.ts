// Start-up loads of the queue and the saved playlists, then every change of either list mirrored
// to the local database. Nobody waits for a mirror write; a failed one shows as "not saved".
import { computed, effect, signal, type ReadonlySignal } from "@preact/signals-core";
import type { Collections } from "./collections";
import type { LocalDatabase, QueueTrackRecord } from "./database";
import type { QueueStore } from "./queue-store";
import { createStoredAudioSwap } from "./stored-audio";
import type { UndoWindow } from "./undo-window";
import { routineFields } from "./routine";
import { analysisFields } from "./track-analysis";
import { rebuildTrack, type Playlist, type StoredPlaylist, type Track } from "./track";

export interface StartOptions {
  makeUrl?: (file: File) => string;
  logError?: (text: string, error: unknown) => void;
}

export function toQueueRecord(track: Track): QueueTrackRecord {
  return {
    id: track.id,
    title: track.title,
    fileName: track.fileName,
    durationSeconds: track.durationSeconds,
    uploadedAt: track.uploadedAt,
    file: track.file,
    ...analysisFields(track),
    ...routineFields(track),
  };
}

export function toStoredPlaylist(playlist: Playlist): StoredPlaylist {
  return { id: playlist.id, name: playlist.name, tracks: playlist.tracks.map(toQueueRecord) };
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

type PersistedQueue = Pick<QueueStore, "queue" | "setQueue" | "currentTrack" | "replaceTracks">;

export interface PersistenceParts {
  database: LocalDatabase;
  collections: Pick<Collections, "savedPlaylists">;
  queue: PersistedQueue;
  /** What the stored lists keep instead of the live ones while a change can still be undone. */
  kept?: Pick<UndoWindow, "storedQueue" | "storedPlaylists">;
}

export interface Persistence {
  /** The stored queue's load has ended (read, empty or failed). */
  readonly queueLoaded: ReadonlySignal<boolean>;
  readonly savedPlaylistsLoaded: ReadonlySignal<boolean>;
  /** A change of the queue or the saved playlists could not be written to the local database. */
  readonly notSaved: ReadonlySignal<boolean>;
  /** Loads both lists from the database, then mirrors their changes. Returns the stop. */
  start(options?: StartOptions): () => void;
}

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
  const notSaved = computed(() => database.unsavedStores.value.size > 0, { name: "notSaved" });
  function start(options: StartOptions = {}): () => void {
    const makeUrl = options.makeUrl;
    const logError = options.logError ?? ((text, error) => console.error(text, error));
    const stops: Array<() => void> = [];
    let stopped = false;
    queueLoaded.value = false;
    savedPlaylistsLoaded.value = false;

    const ignore = () => {
      // The database marks the store as not saved and logs the failure.
    };

    const initialPlaylists = savedPlaylists.value;

    const queueLoad = database.loadQueue();
    const playlistsLoad = database.loadSavedPlaylists();
    // Audio a write cut off left behind (a crash, a full disk) takes room no list gives back.
    void Promise.allSettled([queueLoad, playlistsLoad]).then(() => {
      if (!stopped) database.sweep().catch(() => {});
    });

    void queueLoad.then(
      (records) => {
        if (stopped) return;
        if (records.length > 0) {
          store.setQueue(records.map((record) => rebuildTrack(record, makeUrl)));
        }
        queueLoaded.value = true;
        // A queue sent while the stored one loaded, and nothing stored to take its place.
        const queuedMeanwhile = records.length === 0 && store.queue.value.length > 0;
        stops.push(mirrorQueue(!queuedMeanwhile));
      },
      (error: unknown) => {
        if (stopped) return;
        logError("Failed to load current playlist:", error);
        queueLoaded.value = true;
        stops.push(mirrorQueue(true));
      },
    );

    void playlistsLoad.then(
      (records) => {
        if (stopped) return;
        // Playlists made while the stored ones loaded; with none stored, every playlist there is.
        let changedMeanwhile = savedPlaylists.value.length > 0;
        if (records.length > 0) {
          const loaded: Playlist[] = records.map((record) => ({
            id: record.id,
            name: record.name,
            tracks: record.tracks.map((track) => rebuildTrack(track, makeUrl)),
          }));
          // Playlists imported while the stored ones were still loading are kept after them.
          const loadedIds = new Set(loaded.map((playlist) => playlist.id));
          const addedMeanwhile = savedPlaylists.value.filter(
            (playlist) => !initialPlaylists.includes(playlist) && !loadedIds.has(playlist.id),
          );
          savedPlaylists.value = [...loaded, ...addedMeanwhile];
          changedMeanwhile = addedMeanwhile.length > 0;
        }
        savedPlaylistsLoaded.value = true;
        stops.push(mirrorPlaylists(!changedMeanwhile));
      },
      (error: unknown) => {
        if (stopped) return;
        logError("Failed to load saved playlists:", error);
        savedPlaylistsLoaded.value = true;
        stops.push(mirrorPlaylists(true));
      },
    );

    // Tracks whose audio is stored play from the stored copy from then on. The loaded track keeps
    // its URL until it stops being current, so playing audio never loses its source.
    const swap = createStoredAudioSwap(() => database.storedAudio.value, makeUrl);
    stops.push(
      effect(() => {
        const current = store.currentTrack.value;
        const keep = new Set(current ? [current.id] : []);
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

  return { queueLoaded, savedPlaylistsLoaded, notSaved, start };
}
