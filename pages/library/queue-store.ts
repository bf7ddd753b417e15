// The session queue and where the player stands in it: one owner for the queue, the current
// position and the queue's name (the finished and hidden marks are the session machine's).
// Everything else reads the signals and changes them only through the actions below.
import { batch, computed, signal, type ReadonlySignal } from "@preact/signals-core";
import type { Track } from "./track";

export const UNTITLED_QUEUE_NAME = "Untitled Playlist";

/**
 * What is current besides the queue's track at the current index: a preview of a track outside
 * the queue, or nothing at all (the last visible track was hidden).
 */
type CurrentOverride = { track: Track | null } | null;

export interface QueueStore {
  readonly queue: ReadonlySignal<readonly Track[]>;
  /** Position in the full queue (hidden tracks counted). */
  readonly currentIndex: ReadonlySignal<number>;
  /** The queue's track at the current index, unless a preview or nothing was made current. */
  readonly currentTrack: ReadonlySignal<Track | null>;
  readonly queueName: ReadonlySignal<string>;

  /** This list becomes the queue with its first track current; `name` renames the queue. */
  setQueue(tracks: readonly Track[], name?: string): void;
  /** The queue after a reorder, with the position that keeps the same track current. */
  reorder(tracks: readonly Track[], currentIndex: number): void;
  /** Moves the current position; the queue's track there becomes current. */
  moveTo(index: number): void;
  /** Makes `track` current: at its place in the queue, else at `fallbackIndex` as it is. */
  makeCurrent(track: Track, fallbackIndex?: number | null): void;
  /** A track outside the queue (an uploaded track's preview) becomes current. */
  preview(track: Track): void;
  /** Nothing is current, while the position stays where it was. */
  clearCurrent(): void;
  /** The queue without the track at `index`, and the position that follows from it. */
  remove(index: number, nextIndex: number): void;
  /** The queue reset: empty, untitled, nothing current. */
  clear(): void;
  /** Puts a corrected copy of a track in the place of every queue entry with its id. */
  replaceTrack(track: Track): void;
  /**
   * The same tracks in the same order as new values (their audio now read from the store); the
   * position and what is current stay. A list of other tracks is ignored.
   */
  replaceTracks(tracks: readonly Track[]): void;
}

export function createQueueStore(): QueueStore {
  const queue = signal<readonly Track[]>([], { name: "queue" });
  const currentIndex = signal(0, { name: "currentIndex" });
  const override = signal<CurrentOverride>(null, { name: "currentOverride" });
  const queueName = signal(UNTITLED_QUEUE_NAME, { name: "queueName" });

  const currentTrack = computed(
    () => {
      const chosen = override.value;
      if (chosen) return chosen.track;
      return queue.value[currentIndex.value] ?? null;
    },
    { name: "currentTrack" },
  );

  /** A new queue or position puts the queue's own track back in charge. */
  function place(tracks: readonly Track[], index: number): void {
    batch(() => {
      queue.value = tracks;
      currentIndex.value = index;
      override.value = null;
    });
  }

  return {
    queue,
    currentIndex,
    currentTrack,
    queueName,

    setQueue(tracks, name) {
      batch(() => {
        place(tracks, 0);
        if (name !== undefined) queueName.value = name;
      });
    },
    reorder(tracks, index) {
      place(tracks, index);
    },
    moveTo(index) {
      place(queue.value, index);
    },
    makeCurrent(track, fallbackIndex = null) {
      const list = queue.value;
      const live = list.findIndex((candidate) => candidate.id === track.id);
      batch(() => {
        if (live >= 0) {
          place(list, live);
          return;
        }
        if (fallbackIndex !== null) currentIndex.value = fallbackIndex;
        override.value = { track };
      });
    },
    preview(track) {
      override.value = { track };
    },
    clearCurrent() {
      override.value = { track: null };
    },
    remove(index, nextIndex) {
      place(
        queue.value.filter((_, at) => at !== index),
        nextIndex,
      );
    },
    clear() {
      batch(() => {
        place([], 0);
        queueName.value = UNTITLED_QUEUE_NAME;
      });
    },
    replaceTracks(tracks) {
      const list = queue.value;
      const same =
        tracks.length === list.length && tracks.every((track, at) => track.id === list[at]!.id);
      if (same) queue.value = tracks;
    },
    replaceTrack(track) {
      batch(() => {
        if (queue.value.some((entry) => entry.id === track.id)) {
          queue.value = queue.value.map((entry) => (entry.id === track.id ? track : entry));
        }
        if (override.value?.track?.id === track.id) override.value = { track };
      });
    },
  };
}
