// The words and numbers the now-playing areas show for a given engine state.
import { formatDuration } from "../../library/track";
import { clockFormat } from "../../playback/timing";

export interface ClockInput {
  countdownActive: boolean;
  countdownRemaining: number;
  position: number;
  isPlaying: boolean;
}

/** The wide card's big clock. */
export function bigClockText(input: ClockInput): string {
  if (input.countdownActive) return String(input.countdownRemaining);
  if (input.position > 0 || input.isPlaying) return clockFormat(input.position);
  return "00:00";
}

/** The compact section's status line under the title. */
export function compactStatus(input: {
  isPlaying: boolean;
  countdownActive: boolean;
  countdownRemaining: number;
}): string {
  if (input.isPlaying) return "Playing";
  if (input.countdownActive) return `Gap: ${input.countdownRemaining}s`;
  return "Paused";
}

/** The wide card's duration under the strip. */
export function durationText(hasTrack: boolean, duration: number): string {
  return hasTrack && duration > 0 ? formatDuration(duration) : "--:--";
}

export type MainButtonFace =
  { kind: "countdown"; seconds: number } | { kind: "pause" } | { kind: "play" };

export function mainButtonFace(input: {
  countdownActive: boolean;
  countdownRemaining: number;
  isPlaying: boolean;
}): MainButtonFace {
  if (input.countdownActive) return { kind: "countdown", seconds: input.countdownRemaining };
  return input.isPlaying ? { kind: "pause" } : { kind: "play" };
}

/** Nothing to play: no current track and an empty queue. */
export function nothingToPlay(hasTrack: boolean, queueLength: number): boolean {
  return !hasTrack && queueLength === 0;
}
