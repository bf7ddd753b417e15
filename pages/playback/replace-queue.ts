// The confirmed replacement of the queue by a playlist ("Yes, Replace"): the running session
// stops, the playlist's very tracks become the queue, and every track shows again.
import { batch } from "@preact/signals-core";
import {
  currentIndex,
  currentTrack,
  hiddenTrackIds,
  queue,
  queueName,
} from "../library/collections";
import type { Track } from "../library/track";
import type { PlaybackEngine } from "./engine";

type SessionEngine = Pick<PlaybackEngine, "pausePlayback" | "cancelCountdown" | "resetSession">;

export function replaceQueueWithPlaylist(
  engine: SessionEngine,
  name: string,
  tracks: readonly Track[],
): void {
  // Paused even when the flag is clear, so a start still waiting for its answer cannot sound.
  engine.pausePlayback();
  engine.cancelCountdown();
  batch(() => {
    queue.value = [...tracks];
    hiddenTrackIds.value = new Set();
    queueName.value = name;
    currentIndex.value = 0;
    currentTrack.value = tracks[0] ?? null;
    engine.resetSession();
  });
}
