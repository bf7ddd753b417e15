// The library of one player page, built once with the player and passed down: the session queue,
// the uploads and the saved playlists, with everything that reads or changes them (playlist
// operations, import, the import report, the mirror to the local database, the storage notices
// and the release of unused audio URLs). Nothing of it lives in a module; tests build their own.
import { createCollections, type Collections } from "./collections";
import type { LocalDatabase } from "./database";
import { createBrowserImportServices, type ImportServices } from "./import-steps";
import { createImportReport, type ImportReport } from "./import-report";
import { createImporter, type Importer } from "./importer";
import { correctDuration } from "./measured-duration";
import { createPersistence, type Persistence, type StartOptions } from "./persistence";
import { createQueueStore, type QueueStore } from "./queue-store";
import { saveRoutine } from "./routine-edits";
import { createSessionLink, type SessionLink } from "./session-hold";
import type { RoutineFields } from "./routine";
import { createSavedPlaylistOperations, type SavedPlaylistOperations } from "./saved-playlists";
import { createStorageNotices, type StorageNotices } from "./storage-notices";
import type { Track } from "./track";
import { createUndoWindow, type SetTimer, type UndoWindow } from "./undo-window";
import { createUrlRelease, type UrlRelease, type UrlReleaseOptions } from "./url-release";

export interface LibraryOptions {
  /** Where the queue and the saved playlists are kept across restarts. */
  database: LocalDatabase;
  /** What imports probe and measure with; the page's own when absent. */
  importServices?: ImportServices;
  /** The undo window's clock; the page's timers when absent. */
  undoTimer?: SetTimer;
}

export interface LibraryStartOptions {
  persistence?: StartOptions;
  urls?: UrlReleaseOptions;
}

export interface Library extends Collections {
  readonly database: LocalDatabase;
  /** The session queue, the list the playback engine plays from. */
  readonly queue: QueueStore;
  /** The session that plays the queue, as far as the library must know it (`follow` joins it). */
  readonly session: SessionLink;
  readonly playlists: SavedPlaylistOperations;
  readonly imports: Importer;
  readonly report: ImportReport;
  readonly persistence: Persistence;
  readonly notices: StorageNotices;
  readonly urls: UrlRelease;
  /** The last clear or deletion, undoable for a while and kept in store meanwhile. */
  readonly undo: UndoWindow;
  /** Empties the stored queue, unless a cleared queue is kept there for "Undo". */
  clearStoredQueue(): Promise<void>;
  /** A track's length as a play to its end heard it, wherever the library holds the track. */
  correctDuration(track: Track, seconds: number): void;
  /** A routine's settings for the track with this id, wherever the library holds it. */
  saveRoutine(trackId: string, fields: RoutineFields): void;
  /**
   * Loads the stored lists and mirrors them from then on, and releases the URLs of tracks
   * nothing holds (the queue's own are held). Returns the stop.
   */
  start(options?: LibraryStartOptions): () => void;
}

export function createLibrary(options: LibraryOptions): Library {
  const { database } = options;
  const collections = createCollections();
  const queue = createQueueStore();
  const session = createSessionLink();
  const playlists = createSavedPlaylistOperations(collections);
  const report = createImportReport();
  const imports = createImporter({
    collections,
    report,
    playlists,
    services: options.importServices ?? createBrowserImportServices(),
  });
  const undo = createUndoWindow({ setTimer: options.undoTimer });
  const persistence = createPersistence({
    database,
    collections,
    queue,
    current: session.current,
    sounding: session.sounding,
    kept: undo,
  });
  const urls = createUrlRelease(collections);
  const library: Library = {
    ...collections,
    database,
    queue,
    session,
    playlists,
    imports,
    report,
    persistence,
    notices: createStorageNotices(database, imports.refusal, persistence.unread),
    urls,
    undo,
    clearStoredQueue: () => (undo.holdsQueue() ? database.settled() : database.clearStoredQueue()),
    correctDuration: (track, seconds) => correctDuration(library, track, seconds),
    saveRoutine: (trackId, fields) => saveRoutine(library, trackId, fields),
    start(startOptions = {}) {
      const stops = [
        persistence.start(startOptions.persistence),
        urls.start(startOptions.urls),
        urls.holdQueueUrls(queue, session.current),
        urls.holdTrackUrls(() => undo.heldTracks()),
      ];
      return () => {
        for (const stop of stops.reverse()) stop();
      };
    },
  };
  return library;
}
