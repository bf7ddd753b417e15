// Moving one entry of an ordered list onto another entry's row, as a drag drops it: above or
// below that row. Shared by the session queue and the saved playlists, so both lists move alike.

export type DropSide = "above" | "below";

/**
 * The list with the entry at `from` dropped on the row at `row`, and the entry's new position
 * (`from` again when the drop lands where it started); null when either position is not in the list.
 */
export function moveEntry<T>(
  list: readonly T[],
  from: number,
  row: number,
  side: DropSide,
): { list: T[]; to: number } | null {
  if (from === row || !(from in list) || !(row in list)) return null;
  let to: number;
  if (side === "above") to = from < row ? row - 1 : row;
  else to = from < row ? row : row + 1;
  const rest = list.filter((_, index) => index !== from);
  to = Math.min(Math.max(0, to), rest.length);
  rest.splice(to, 0, list[from]!);
  return { list: rest, to };
}

/** One step up (-1) or down (+1), as the keyboard's move buttons ask. */
export function stepEntry<T>(
  list: readonly T[],
  from: number,
  step: -1 | 1,
): { list: T[]; to: number } | null {
  return moveEntry(list, from, from + step, step < 0 ? "above" : "below");
}
