// The pending "Remove Track?" request: the track its confirmation will take out of the queue.
import { signal } from "@preact/signals-core";
import type { Track } from "../../library/track";
import type { EngineState } from "../../playback/engine-state";
import type { QueueOperations } from "../../playback/queue-operations";

export const removalRequest = signal<Track | null>(null, {
  name: "removalRequest",
});

/** A running session or sounding music is asked first; otherwise the track goes at once. */
export function removeOrAsk(
  track: Track,
  state: Pick<EngineState, "isPlaying" | "sessionActive">,
  operations: Pick<QueueOperations, "removeTrack">,
): void {
  if (state.isPlaying.value || state.sessionActive.value) removalRequest.value = track;
  else operations.removeTrack(track);
}

export function dismissRemoval(): void {
  removalRequest.value = null;
}

export function confirmRemoval(operations: Pick<QueueOperations, "removeTrack">): void {
  const track = removalRequest.value;
  removalRequest.value = null;
  if (track) operations.removeTrack(track);
}

/** "Remove "{title}" from the playlist?" */
export function removalText(track: Track): string {
  return `Remove "${track.title}" from the playlist?`;
}
