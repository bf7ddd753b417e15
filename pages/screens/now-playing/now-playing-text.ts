// The words and numbers the now-playing areas show for a given engine state.
import { formatDuration, type Track } from "../../library/track";
import { clockFormat, type UpNext } from "../../playback/timing";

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

export type MainButtonFace = { kind: "pause" } | { kind: "play" };

/** The big clock beside it counts the gap down; the button never repeats its seconds. */
export function mainButtonFace(isPlaying: boolean): MainButtonFace {
  return isPlaying ? { kind: "pause" } : { kind: "play" };
}

/** The wide card's title and the line under it. */
export interface CardHeading {
  title: string;
  /** Null: the routine's status line (`playStatus`). */
  line: string | null;
}

/**
 * In a gap the card names the routine that follows, not the finished one; its seconds are on
 * the big clock only.
 */
export function cardHeading(
  track: Track | null,
  countdownActive: boolean,
  next: UpNext,
): CardHeading {
  if (!track) return { title: "No Track Selected", line: "Upload tracks to begin" };
  if (!countdownActive) return { title: track.title, line: null };
  return {
    title: `Next: ${next.title}`,
    line: ["Gap", next.position, next.round].filter(Boolean).join(" · "),
  };
}

/** Nothing to play: no current track and an empty queue. */
export function nothingToPlay(hasTrack: boolean, queueLength: number): boolean {
  return !hasTrack && queueLength === 0;
}
