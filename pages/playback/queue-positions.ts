// Positions in the full queue (hidden tracks counted) that the session moves between.
import type { Track } from "../library/track";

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
