// Positions in the full queue (hidden tracks counted) that the session moves between.
import { moveEntry, type DropSide } from "../../library/list-moves";
import type { Track } from "../../library/track";

type Hidden = ReadonlySet<string>;

export function firstActiveIndex(list: readonly Track[], hidden: Hidden): number | null {
  return nextActiveIndex(list, hidden, -1);
}

/** The first position after `from` holding a track that is not hidden. */
export function nextActiveIndex(
  list: readonly Track[],
  hidden: Hidden,
  from: number,
): number | null {
  for (let i = Math.max(0, from + 1); i < list.length; i++) {
    if (!hidden.has(list[i]!.id)) return i;
  }
  return null;
}

/** The last position before `from` holding a track that is not hidden. */
export function previousActiveIndex(
  list: readonly Track[],
  hidden: Hidden,
  from: number,
): number | null {
  for (let i = Math.min(from, list.length) - 1; i >= 0; i--) {
    if (!hidden.has(list[i]!.id)) return i;
  }
  return null;
}

export function indexOfTrack(list: readonly Track[], id: string): number {
  return list.findIndex((track) => track.id === id);
}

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
  const moved = moveEntry(list, from, row, side);
  if (!moved) return null;
  const target = moved.to;
  let index = current;
  if (from === current) index = target;
  else if (from < current && current <= target) index = current - 1;
  else if (target <= current && current < from) index = current + 1;
  return { queue: moved.list, currentIndex: index };
}
