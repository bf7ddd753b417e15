// The queue operations behind the queue editor and the clear controls: reorder, hide, restore,
// remove, reset, and clearing everything. Positions are positions in the full queue.
import { batch } from "@preact/signals-core";
import {
  currentIndex,
  currentTrack,
  hiddenTrackIds,
  importList,
  queue,
  queueName,
  UNTITLED_QUEUE_NAME,
} from "../library/collections";
import { clearStoredQueue as clearStoredQueueInDatabase } from "../library/database";
import { clearAllPlaylists as clearAllSavedPlaylists } from "../library/saved-playlists";
import type { Track } from "../library/track";
import type { PlaybackEngine } from "./engine";
import { indexOfTrack, nextActiveIndex } from "./queue-positions";
import { replaceQueueWithPlaylist } from "./replace-queue";

export type DropSide = "above" | "below";

/**
 * The queue after dropping the track at `from` on the row at `row`, and where the current
 * position moves so the same track stays current; null when the drop changes nothing.
 */
export function reorderQueue(
  list: readonly Track[],
  current: number,
  from: number,
  row: number,
  side: DropSide,
): { queue: Track[]; currentIndex: number } | null {
  if (from === row || !(from in list) || !(row in list)) return null;
  let target: number;
  if (side === "above") target = from < row ? row - 1 : row;
  else target = from < row ? row : row + 1;
  const rest = list.filter((_, index) => index !== from);
  target = Math.min(Math.max(0, target), rest.length);
  rest.splice(target, 0, list[from]!);
  let index = current;
  if (from === current) index = target;
  else if (from < current && current <= target) index = current - 1;
  else if (target <= current && current < from) index = current + 1;
  return { queue: rest, currentIndex: index };
}

export interface QueueOperationsOptions {
  engine: PlaybackEngine;
  clearStoredQueue?: () => Promise<void>;
  clearAllPlaylists?: () => void;
}

export interface QueueOperations {
  moveTrack(from: number, row: number, side: DropSide): void;
  hideTrack(id: string): void;
  restoreHiddenTracks(): void;
  removeTrack(track: Track): void;
  /** Completes once the stored queue has been emptied. */
  resetQueue(): Promise<void>;
  clearEverything(): Promise<void>;
  replaceQueueWithPlaylist(name: string, tracks: readonly Track[]): void;
}

export function createQueueOperations(options: QueueOperationsOptions): QueueOperations {
  const { engine } = options;
  const { isPlaying, sessionActive } = engine.state;
  const clearStoredQueue = options.clearStoredQueue ?? clearStoredQueueInDatabase;
  const clearAllPlaylists = options.clearAllPlaylists ?? clearAllSavedPlaylists;

  async function resetQueue(): Promise<void> {
    engine.unloadElement();
    batch(() => {
      queue.value = [];
      importList.value = [];
      currentTrack.value = null;
      currentIndex.value = 0;
      isPlaying.value = false;
      engine.resetSession();
    });
    engine.cancelCountdown();
    hiddenTrackIds.value = new Set();
    queueName.value = UNTITLED_QUEUE_NAME;
    try {
      await clearStoredQueue();
    } catch {
      // The database has already written the failure to the console; the page shows no error.
    }
  }

  return {
    moveTrack(from, row, side) {
      const moved = reorderQueue(queue.value, currentIndex.value, from, row, side);
      if (!moved) return;
      batch(() => {
        queue.value = moved.queue;
        currentIndex.value = moved.currentIndex;
      });
    },

    hideTrack(id) {
      const list = queue.value;
      const position = indexOfTrack(list, id);
      if (position < 0) return;
      const hidden = hiddenTrackIds.value;
      if (currentTrack.value?.id === id) {
        engine.pausePlayback();
        // The search never wraps: hiding the last visible track ends the session.
        const next = nextActiveIndex(list, hidden, position);
        if (next === null) {
          currentTrack.value = null;
          sessionActive.value = false;
        } else {
          currentIndex.value = next;
          currentTrack.value = list[next]!;
        }
      }
      hiddenTrackIds.value = new Set([...hidden, id]);
    },

    restoreHiddenTracks() {
      hiddenTrackIds.value = new Set();
    },

    removeTrack(track) {
      const list = queue.value;
      const removed = indexOfTrack(list, track.id);
      if (removed < 0) return;
      const rest = list.filter((_, index) => index !== removed);
      const current = currentIndex.value;
      if (removed === current && isPlaying.value) engine.pausePlayback();
      batch(() => {
        queue.value = rest;
        if (removed < current) {
          currentIndex.value = Math.max(0, current - 1);
        } else if (removed === current && rest.length > 0) {
          const place = Math.min(removed, rest.length - 1);
          currentIndex.value = Math.min(current, rest.length - 1);
          currentTrack.value = rest[place]!;
        } else if (removed === current) {
          currentTrack.value = null;
          // A session without a single track left has ended.
          sessionActive.value = false;
        }
      });
    },

    resetQueue,

    async clearEverything() {
      clearAllPlaylists();
      await resetQueue();
    },

    replaceQueueWithPlaylist(name, tracks) {
      replaceQueueWithPlaylist(engine, name, tracks);
    },
  };
}
