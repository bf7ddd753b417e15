// The words and numbers the now-playing areas show for a given engine state.
import { formatDuration } from "../../library/track";
import { clockFormat } from "../../playback/timing";

/** A running gap, and whether its seconds are shown ("Show Countdown Timer"; shown if absent). */
export interface GapInput {
  countdownActive: boolean;
  countdownRemaining: number;
  countdownShown?: boolean;
}

/** The gap's seconds are on screen. */
export const countingDown = (input: GapInput) =>
  input.countdownActive && input.countdownShown !== false;

/** A status line's words for a gap: its seconds, or only the word when they are hidden. */
export const gapStatus = (input: GapInput) =>
  countingDown(input) ? `Gap: ${input.countdownRemaining}s` : "Gap";

export interface ClockInput extends GapInput {
  position: number;
  isPlaying: boolean;
}

/** The wide card's big clock. */
export function bigClockText(input: ClockInput): string {
  if (countingDown(input)) return String(input.countdownRemaining);
  if (input.position > 0 || input.isPlaying) return clockFormat(input.position);
  return "00:00";
}

export interface StatusInput extends GapInput {
  isPlaying: boolean;
  loading?: boolean;
  /** A session is under way, paused or not. */
  sessionActive: boolean;
  /** Seconds into the current routine. */
  position: number;
}

/** The status line under the title, in both layouts: what the routine is really doing. */
export function playStatus(input: StatusInput): string {
  // A start still waiting for its sound is neither playing nor paused.
  if (input.loading) return "Loading…";
  if (input.isPlaying) return "Playing";
  if (input.countdownActive) return gapStatus(input);
  return input.sessionActive || input.position > 0 ? "Paused" : "Stopped";
}

/** The wide card's duration under the strip. */
export function durationText(hasTrack: boolean, duration: number): string {
  return hasTrack && duration > 0 ? formatDuration(duration) : "--:--";
}

export type MainButtonFace =
  { kind: "countdown"; seconds: number } | { kind: "pause" } | { kind: "play" };

export function mainButtonFace(input: GapInput & { isPlaying: boolean }): MainButtonFace {
  if (countingDown(input)) return { kind: "countdown", seconds: input.countdownRemaining };
  return input.isPlaying ? { kind: "pause" } : { kind: "play" };
}

/** Nothing to play: no current track and an empty queue. */
export function nothingToPlay(hasTrack: boolean, queueLength: number): boolean {
  return !hasTrack && queueLength === 0;
}
