// The session queue: the list of routines and the queue's name. Where the session stands in it,
// and which routines it passes over or has finished, are the session machine's. Everything else
// reads the signals and changes them only through the actions below.
import { batch, signal, type ReadonlySignal } from "@preact/signals-core";
import type { Track } from "./track";

export const UNTITLED_QUEUE_NAME = "Untitled Playlist";

export interface QueueStore {
  readonly queue: ReadonlySignal<readonly Track[]>;
  readonly queueName: ReadonlySignal<string>;

  /** This list becomes the queue; `name` renames the queue. */
  setQueue(tracks: readonly Track[], name?: string): void;
  /** Puts a corrected copy of a track in the place of every queue entry with its id. */
  replaceTrack(track: Track): void;
  /**
   * The same tracks in the same order as new values (their audio now read from the store). A list
   * of other tracks is ignored.
   */
  replaceTracks(tracks: readonly Track[]): void;
}

export function createQueueStore(): QueueStore {
  const queue = signal<readonly Track[]>([], { name: "queue" });
  const queueName = signal(UNTITLED_QUEUE_NAME, { name: "queueName" });

  return {
    queue,
    queueName,

    setQueue(tracks, name) {
      batch(() => {
        queue.value = tracks;
        if (name !== undefined) queueName.value = name;
      });
    },
    replaceTracks(tracks) {
      const list = queue.value;
      const same =
        tracks.length === list.length && tracks.every((track, at) => track.id === list[at]!.id);
      if (same) queue.value = tracks;
    },
    replaceTrack(track) {
      if (queue.value.some((entry) => entry.id === track.id)) {
        queue.value = queue.value.map((entry) => (entry.id === track.id ? track : entry));
      }
    },
  };
}
