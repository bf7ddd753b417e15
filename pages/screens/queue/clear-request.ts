// The pending "Clear Playlist?" request: what its confirmation will clear. The dialog itself
// comes with the queue editor; the screens raise the request through `clearOrAsk`.
import { signal, type Signal } from "@preact/signals-core";
import type { QueueOperations } from "../../playback/queue-operations";
import type { EngineState } from "../../playback/engine-state";

export type ClearRequest = "queue" | "all";

export interface ClearRequests {
  clearRequest: Signal<ClearRequest | null>;
  /**
   * A running session or sounding music is asked first, and so is deleting every saved playlist
   * with its audio; otherwise the queue is cleared at once.
   */
  clearOrAsk(
    what: ClearRequest,
    state: Pick<EngineState, "isPlaying" | "sessionActive">,
    operations: Pick<QueueOperations, "resetQueue" | "clearEverything">,
  ): void;
  dismissClear(): void;
  /** "Yes, Clear": the dialog closes first, then the requested clear runs. */
  confirmClear(operations: Pick<QueueOperations, "resetQueue" | "clearEverything">): Promise<void>;
}

export function createClearRequests(): ClearRequests {
  const clearRequest = signal<ClearRequest | null>(null, { name: "clearRequest" });
  return {
    clearRequest,
    clearOrAsk(what, state, operations) {
      if (what === "all" || state.isPlaying.value || state.sessionActive.value) {
        clearRequest.value = what;
        return;
      }
      // Clearing reports a store that refuses it; the queue on screen is empty either way.
      void operations.resetQueue();
    },
    dismissClear() {
      clearRequest.value = null;
    },
    confirmClear(operations) {
      const request = clearRequest.value;
      clearRequest.value = null;
      if (request === "all") return operations.clearEverything();
      if (request === "queue") return operations.resetQueue();
      return Promise.resolve();
    },
  };
}
