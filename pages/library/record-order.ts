// Reading a whole store yields records sorted by key, and keys are random UUIDs. The written order
// of a list is therefore kept beside it, as one small record per list in the "playlists" store
// (a store the player otherwise leaves alone):
//
//   { id: "order:currentQueue", ids: ["<track id>", ...] }
//   { id: "order:savedPlaylists", ids: ["<playlist id>", ...] }
//
// The audio records keep their exact shape, so a reorder rewrites only this record.

export const ORDER_STORE = "playlists";

export interface OrderRecord {
  id: string;
  ids: string[];
}

export function orderKey(store: string): string {
  return `order:${store}`;
}

/** The ids of a stored order record, or null when the value is not one. */
export function readOrder(value: unknown): string[] | null {
  if (typeof value !== "object" || value === null) return null;
  const ids = (value as { ids?: unknown }).ids;
  if (!Array.isArray(ids) || !ids.every((id) => typeof id === "string")) return null;
  return ids;
}

/**
 * Records in their written order. Records the order does not name (written without one, e.g. by a
 * plain full rewrite) follow in the order they were read; ids of the order with no record are
 * passed over.
 */
export function arrangeByOrder<R extends { id: unknown }>(
  records: readonly R[],
  order: readonly string[] | null,
): R[] {
  if (!order) return [...records];
  const position = new Map<string, number>();
  order.forEach((id, index) => {
    if (!position.has(id)) position.set(id, index);
  });
  const placed: R[] = [];
  const rest: R[] = [];
  for (const record of records) {
    if (typeof record.id === "string" && position.has(record.id)) placed.push(record);
    else rest.push(record);
  }
  placed.sort((a, b) => position.get(a.id as string)! - position.get(b.id as string)!);
  return [...placed, ...rest];
}
