// The pending "Remove Track?" request: the track its confirmation will take out of the queue.
import { signal, type Signal } from "@preact/signals-core";
import type { Track } from "../../library/track";
import type { EngineState } from "../../playback/engine-state";
import type { QueueOperations } from "../../playback/queue-operations";

export interface RemovalRequests {
  removalRequest: Signal<Track | null>;
  /** A running session or sounding music is asked first; otherwise the track goes at once. */
  removeOrAsk(
    track: Track,
    state: Pick<EngineState, "isPlaying" | "sessionActive">,
    operations: Pick<QueueOperations, "removeTrack">,
  ): void;
  dismissRemoval(): void;
  confirmRemoval(operations: Pick<QueueOperations, "removeTrack">): void;
}

export function createRemovalRequests(): RemovalRequests {
  const removalRequest = signal<Track | null>(null, { name: "removalRequest" });
  return {
    removalRequest,
    removeOrAsk(track, state, operations) {
      if (state.isPlaying.value || state.sessionActive.value) removalRequest.value = track;
      else operations.removeTrack(track);
    },
    dismissRemoval() {
      removalRequest.value = null;
    },
    confirmRemoval(operations) {
      const track = removalRequest.value;
      removalRequest.value = null;
      if (track) operations.removeTrack(track);
    },
  };
}

/** "Remove "{title}" from the playlist?" */
export function removalText(track: Track): string {
  return `Remove "${track.title}" from the playlist?`;
}
