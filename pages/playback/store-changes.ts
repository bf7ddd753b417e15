// Carries a session's change of the queue store out, one action of the store each.
import type { QueueStore } from "../library/queue-store";
import type { StoreChange } from "./session-snapshot";

export function applyStoreChange(store: QueueStore, change: StoreChange): void {
  switch (change.kind) {
    case "moveTo":
      return store.moveTo(change.index);
    case "reorder":
      return store.reorder(change.tracks, change.currentIndex);
    case "makeCurrent":
      return store.makeCurrent(change.track, change.fallbackIndex ?? null);
    case "preview":
      return store.preview(change.track);
    case "clearCurrent":
      return store.clearCurrent();
    case "remove":
      return store.remove(change.index, change.nextIndex);
    case "setQueue":
      return store.setQueue(change.tracks, change.name);
    case "clear":
      return store.clear();
  }
}
