// How many more bytes this device can store for the player. In the player's window the shell
// answers (its web view has no storage estimate); in a browser the storage estimate does. Never
// throws: whatever cannot be known is null, and the caller decides what null means.

interface RoomHandler {
  postMessage(message: unknown): Promise<unknown>;
}

/** Where the answer may come from; the page's own window and navigator unless a test says. */
export interface RoomSources {
  win?: { webkit?: { messageHandlers?: { storageRoom?: RoomHandler } } };
  storage?: { estimate?: () => Promise<StorageEstimate> };
}

const pageSources = (): RoomSources => ({
  win: globalThis as RoomSources["win"],
  storage: globalThis.navigator?.storage,
});

const bytesOrNull = (value: unknown): number | null =>
  typeof value === "number" && Number.isFinite(value) && value >= 0 ? Math.floor(value) : null;

async function askShell(handler: RoomHandler): Promise<number | null> {
  const answer = await handler.postMessage("query");
  if (typeof answer !== "object" || answer === null) return null;
  return bytesOrNull((answer as { availableBytes?: unknown }).availableBytes);
}

async function estimateRoom(estimate: () => Promise<StorageEstimate>): Promise<number | null> {
  const { quota, usage } = await estimate();
  const free = bytesOrNull(quota);
  const used = bytesOrNull(usage ?? 0);
  return free === null || used === null ? null : Math.max(0, free - used);
}

/** The bytes still free for the player, or null when neither the shell nor an estimate knows. */
export async function availableBytes(sources: RoomSources = pageSources()): Promise<number | null> {
  try {
    const handler = sources.win?.webkit?.messageHandlers?.storageRoom;
    if (handler) return await askShell(handler);
    const estimate = sources.storage?.estimate?.bind(sources.storage);
    if (estimate) return await estimateRoom(estimate);
  } catch {
    // An answer that failed says nothing about the room.
  }
  return null;
}
