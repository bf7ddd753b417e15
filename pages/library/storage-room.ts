// How many more bytes this device can store for the player. In the player's window the shell
// answers (its web view has no storage estimate), through the bridge; in a browser the storage
// estimate does. Never throws: whatever cannot be known is null, and the caller decides what null
// means.
import { shellBridge } from "../desktop/shell-bridge";

/** Where the answer may come from; the page's own window and navigator unless a test says. */
export interface RoomSources {
  /** Where the shell's relay listens: the page's window. */
  shell?: EventTarget;
  storage?: { estimate?: () => Promise<StorageEstimate> };
}

const pageSources = (): RoomSources => ({
  shell: typeof window === "undefined" ? undefined : window,
  storage: globalThis.navigator?.storage,
});

const bytesOrNull = (value: unknown): number | null =>
  typeof value === "number" && Number.isFinite(value) && value >= 0 ? Math.floor(value) : null;

function roomIn(answer: unknown): number | null {
  if (typeof answer !== "object" || answer === null) return null;
  return bytesOrNull((answer as { availableBytes?: unknown }).availableBytes);
}

/** The shell's answer, or undefined when no relay listens (not the player's window). */
async function askShell(shell: EventTarget): Promise<number | null | undefined> {
  const bridge = shellBridge(shell);
  if (!bridge.listens) return undefined;
  return roomIn(await bridge.call("storageRoom", "query"));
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
    const fromShell = sources.shell ? await askShell(sources.shell) : undefined;
    if (fromShell !== undefined) return fromShell;
    const estimate = sources.storage?.estimate?.bind(sources.storage);
    if (estimate) return await estimateRoom(estimate);
  } catch {
    // An answer that failed says nothing about the room.
  }
  return null;
}
