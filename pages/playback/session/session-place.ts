// The session's place in the queue, moved by the machine's steps. Pure: the machine folds its
// moves into its snapshot and hands the list's own change to the queue store.
import { UNTITLED_QUEUE_NAME } from "../../library/queue-store";
import type { Track } from "../../library/track";
import type { SessionEffect, SessionPlace, SessionSnapshot, StoreChange } from "./session-snapshot";

export function currentOf(place: SessionPlace, queue: readonly Track[]): Track | null {
  if (place.override) return place.override.track;
  return queue[place.index] ?? null;
}

/** The queue, its new name (undefined: unchanged) and the place, as a step's moves leave them. */
export interface QueueAndPlace {
  queue: readonly Track[];
  name: string | undefined;
  place: SessionPlace;
}

export function applyChange(now: QueueAndPlace, change: StoreChange): QueueAndPlace {
  // A new list or position puts the queue's own routine back in charge.
  const at = (queue: readonly Track[], index: number): QueueAndPlace => ({
    ...now,
    queue,
    place: { index, override: null },
  });
  switch (change.kind) {
    case "moveTo":
      return at(now.queue, change.index);
    case "reorder":
      return at(change.tracks, change.currentIndex);
    case "makeCurrent": {
      const live = now.queue.findIndex((entry) => entry.id === change.track.id);
      if (live >= 0) return at(now.queue, live);
      const index = change.fallbackIndex ?? now.place.index;
      return { ...now, place: { index, override: { track: change.track } } };
    }
    case "preview":
      return { ...now, place: { ...now.place, override: { track: change.track } } };
    case "clearCurrent":
      return { ...now, place: { ...now.place, override: { track: null } } };
    case "remove":
      return at(
        now.queue.filter((_, index) => index !== change.index),
        change.nextIndex,
      );
    case "setQueue":
      return { ...at(change.tracks, 0), name: change.name };
    case "clear":
      return { ...at([], 0), name: UNTITLED_QUEUE_NAME };
  }
}

/** A routine's record changed: where the session holds it outside the queue, it takes the new one. */
export function withEdited(place: SessionPlace, track: Track): SessionPlace {
  const held = place.override?.track;
  if (!held || held.id !== track.id || held === track) return place;
  return { ...place, override: { track } };
}

/** A step's moves become the snapshot's place; the list, when it changed, goes to the store. */
export function settle(
  snapshot: SessionSnapshot,
  effects: SessionEffect[],
  queue: readonly Track[],
  changes: readonly StoreChange[],
): [SessionSnapshot, SessionEffect[]] {
  if (changes.length === 0) return [snapshot, effects];
  const start: QueueAndPlace = { queue, name: undefined, place: snapshot.place };
  const end = changes.reduce(applyChange, start);
  const placed = { ...snapshot, place: end.place };
  if (end.queue === queue && end.name === undefined) return [placed, effects];
  const list: SessionEffect =
    end.name === undefined
      ? { type: "queue", tracks: end.queue }
      : { type: "queue", tracks: end.queue, name: end.name };
  return [placed, [list, ...effects]];
}
