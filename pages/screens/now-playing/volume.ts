// The volume box: a press or a drag sets the live volume; the far left mutes, anything else unmutes.
import type { PlaybackEngine } from "../../playback/engine";

export function applyVolumeBox(
  engine: Pick<PlaybackEngine, "setVolume" | "setMuted">,
  volume: number,
): void {
  engine.setVolume(volume);
  engine.setMuted(volume === 0);
}
