// The queue operations behind the queue editor and the clear controls: reorder, hide, restore,
// remove, reset, and clearing everything. Positions are positions in the full queue.
import { batch } from "@preact/signals-core";
import type { Collections } from "../library/collections";
import type { QueueStore } from "../library/queue-store";
import type { DropSide } from "../library/list-moves";
import type { Track } from "../library/track";
import type { UndoEntry, UndoWindow } from "../library/undo-window";
import type { PlaybackEngine } from "./engine";
import type { QueueEdit } from "./session/session-snapshot";

export type { DropSide };
export { reorderQueue } from "./session/queue-positions";

export interface QueueOperationsOptions {
  engine: PlaybackEngine;
  store: QueueStore;
  importList: Collections["importList"];
  clearStoredQueue: () => Promise<void>;
  clearAllPlaylists: () => void;
  /** Where "Clear Playlist" offers its undo; without one the clear is final at once. */
  undo?: UndoWindow;
}

export interface QueueOperations {
  moveTrack(from: number, row: number, side: DropSide): void;
  hideTrack(id: string): void;
  restoreHiddenTracks(): void;
  removeTrack(track: Track): void;
  /**
   * Completes once the stored queue has been emptied. With an undo window, the queue, its name,
   * hidden marks, position and the uploads come back on "Undo"; the stored queue is emptied when
   * the window closes.
   */
  resetQueue(): Promise<void>;
  clearEverything(): Promise<void>;
  replaceQueueWithPlaylist(name: string, tracks: readonly Track[]): void;
  /** "Load" while nothing runs: the playlist becomes the queue; a finished session is over. */
  loadPlaylist(name: string, tracks: readonly Track[]): void;
  /** Entries (a timer) after the last, during a session too. */
  appendToQueue(tracks: readonly Track[]): void;
}

export function createQueueOperations(options: QueueOperationsOptions): QueueOperations {
  const { engine, importList, clearStoredQueue, clearAllPlaylists, store } = options;
  const edit = (change: QueueEdit) => void engine.send({ type: "queueEdited", edit: change });

  function clear(): void {
    batch(() => {
      edit({ kind: "clear" });
      importList.value = [];
    });
  }

  /** What "Undo" of a clear brings back. */
  function clearEntry(): UndoEntry | null {
    const tracks = store.queue.value;
    const uploads = importList.value;
    if (tracks.length === 0 && uploads.length === 0) return null;
    const name = store.queueName.value;
    const hidden = [...engine.queue.hiddenTrackIds.value];
    const index = engine.queue.currentIndex.value;
    return {
      text: "Session playlist cleared",
      tracks: [...tracks, ...uploads],
      restore() {
        edit({ kind: "restore", name, tracks, hidden, index });
        const added = importList.value.filter((track) => !uploads.includes(track));
        importList.value = [...uploads, ...added];
      },
      // A queue filled again makes the clear final.
      stands: () => store.queue.value.length === 0,
      keepQueue: (live) => (live.length === 0 ? tracks : live),
    };
  }

  async function resetQueue(): Promise<void> {
    const entry = options.undo ? clearEntry() : null;
    if (entry) options.undo!.change(entry, clear);
    else clear();
    try {
      await clearStoredQueue();
    } catch {
      // The database has already written the failure to the console; the page shows no error.
    }
  }

  return {
    moveTrack: (from, row, side) => edit({ kind: "move", from, row, side }),
    hideTrack: (id) => edit({ kind: "hide", id }),
    restoreHiddenTracks: () => edit({ kind: "restoreHidden" }),
    removeTrack: (track) => edit({ kind: "remove", track }),
    resetQueue,
    async clearEverything() {
      // Deleting every playlist asks first and is final, and so is the clear that comes with it.
      options.undo?.close();
      clearAllPlaylists();
      clear();
      try {
        await clearStoredQueue();
      } catch {
        // Reported by the database, as for "Clear Playlist".
      }
    },
    replaceQueueWithPlaylist: (name, tracks) => edit({ kind: "replace", name, tracks }),
    loadPlaylist: (name, tracks) => edit({ kind: "load", name, tracks }),
    appendToQueue: (tracks) => edit({ kind: "append", tracks }),
  };
}
