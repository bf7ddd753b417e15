// The confirmed replacement of the queue by a playlist ("Yes, Replace"): the running session
// stops, the playlist's very tracks become the queue, and every track shows again.
import { batch } from "@preact/signals-core";
import type { QueueStore } from "../library/queue-store";
import type { Track } from "../library/track";
import type { PlaybackEngine } from "./engine";

type SessionEngine = Pick<PlaybackEngine, "pausePlayback" | "cancelCountdown" | "resetSession">;

export function replaceQueueWithPlaylist(
  engine: SessionEngine,
  store: QueueStore,
  name: string,
  tracks: readonly Track[],
): void {
  // Paused even when the flag is clear, so a start still waiting for its answer cannot sound.
  engine.pausePlayback();
  engine.cancelCountdown();
  batch(() => {
    store.setQueue(tracks, name);
    store.restoreHidden();
    engine.resetSession();
  });
}
