// The Coach View's volume slider: 0 while muted; moving it up unmutes, moving it to 0 does not mute.
import type { PlaybackEngine } from "../../playback/engine";

export function sliderValue(muted: boolean, volume: number): number {
  return muted ? 0 : volume;
}

export function moveSlider(
  engine: Pick<PlaybackEngine, "setVolume" | "setMuted">,
  value: number,
): void {
  engine.setVolume(value);
  if (value > 0) engine.setMuted(false);
}
