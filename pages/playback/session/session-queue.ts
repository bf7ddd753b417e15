// The queue as the screens see it: the library's list of routines, with where the session stands
// in it and which routines it passes over. Read only: the list changes through the queue
// operations and the session's marks through the session machine.
import { computed, type ReadonlySignal } from "@preact/signals-core";
import type { QueueStore } from "../../library/queue-store";
import type { Track } from "../../library/track";
import { currentOf } from "./session-place";
import type { SessionSnapshot } from "./session-snapshot";

export interface SessionQueue {
  readonly queue: ReadonlySignal<readonly Track[]>;
  readonly queueName: ReadonlySignal<string>;
  /** Position in the full queue (hidden tracks counted). */
  readonly currentIndex: ReadonlySignal<number>;
  /** The queue's routine at the current index, a preview, or nothing. */
  readonly currentTrack: ReadonlySignal<Track | null>;
  readonly hiddenTrackIds: ReadonlySignal<ReadonlySet<string>>;
  /** The queue in order without hidden routines. */
  readonly activeQueue: ReadonlySignal<readonly Track[]>;
}

export function createSessionQueue(
  store: QueueStore,
  snapshot: ReadonlySignal<SessionSnapshot>,
): SessionQueue {
  const hiddenTrackIds = computed(() => snapshot.value.hidden, { name: "hiddenTrackIds" });
  const place = computed(() => snapshot.value.place);
  return {
    queue: store.queue,
    queueName: store.queueName,
    currentIndex: computed(() => place.value.index, { name: "currentIndex" }),
    currentTrack: computed(() => currentOf(place.value, store.queue.value), {
      name: "currentTrack",
    }),
    hiddenTrackIds,
    activeQueue: computed(
      () => {
        const hidden = hiddenTrackIds.value;
        return store.queue.value.filter((track) => !hidden.has(track.id));
      },
      { name: "activeQueue" },
    ),
  };
}
