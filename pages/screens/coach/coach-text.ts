// The words and numbers the Coach View shows for a given state.
import { formatDuration, type Track } from "../../library/track";
import type { SessionSummary } from "../../playback/engine-state";
import { clockFormat, sessionFormat, type UpNext } from "../../playback/timing";
import { END_OF_SESSION, type PlaySpot, type WhatNext } from "../../playback/session/what-next";
import { countingDown, type GapInput } from "../now-playing/now-playing-text";

export const EMPTY_HINT = "Upload tracks to begin";
export const LAST_ROUTINE = "Last routine of the session";

export interface CoachTextInput extends GapInput {
  sessionRemaining: number;
  activeCount: number;
  gapSeconds: number;
  track: Track | null;
  whatNext: WhatNext;
  /** The routine's own clock: seconds heard since its start point, its length, what is left. */
  elapsed: number;
  length: number;
  left: number;
}

export interface CoachText {
  figure: string;
  caption: string;
  title: string;
  /** The routine's clock from its start point. */
  time: string;
  /** The routine's length, shown dimmed after the time; null while unknown. */
  duration: string | null;
  /** What is left of the routine, "−mm:ss"; null while its length is unknown. */
  left: string | null;
  position: string;
  /** "Round r of R", also for a session of one round, so the line never jumps. */
  round: string | null;
  /** The play that follows, named while a routine plays; null in a gap (the title names it). */
  next: string | null;
}

const routineLine = (play: PlaySpot) => `Routine ${play.routine} of ${play.count}`;
const roundOf = (play: PlaySpot) => `Round ${play.round} of ${play.rounds}`;

/** "Next: {title}", with "again" for a pair's second play and the round when a new one begins. */
export function nextLine(now: PlaySpot, next: PlaySpot | null): string {
  if (!next) return LAST_ROUTINE;
  if (next.round !== now.round) return `Next: ${next.title} · Round ${next.round}`;
  if (next.routine === now.routine && next.title === now.title) return `Next: ${next.title} again`;
  return `Next: ${next.title}`;
}

export function coachText(input: CoachTextInput): CoachText {
  // Without its seconds on screen a gap reads like the rest of the session.
  const gap = countingDown(input);
  const { now, next } = input.whatNext;
  const shown = gap ? next : now;
  return {
    figure: gap ? String(input.countdownRemaining) : sessionFormat(input.sessionRemaining),
    // Always "tracks", also for one.
    caption: gap ? "Next Track In" : `${input.activeCount} tracks + ${input.gapSeconds}s gaps`,
    title: gap ? (next?.title ?? END_OF_SESSION) : (input.track?.title ?? "No Track Selected"),
    time: clockFormat(input.elapsed),
    // Whole seconds, as the time left counts down to them.
    duration: input.length > 0 ? formatDuration(Math.round(input.length)) : null,
    left: input.length > 0 ? `−${clockFormat(input.left)}` : null,
    position: shown ? routineLine(shown) : gap ? "" : EMPTY_HINT,
    round: shown ? roundOf(shown) : null,
    next: !gap && now ? nextLine(now, next) : null,
  };
}

/** The countdown cover's line under the next title: its routine and, with rounds, its round. */
export const coverPosition = (next: UpNext) =>
  [next.position, next.round].filter(Boolean).join(" · ");

export interface CoachRow {
  track: Track;
  number: number;
  current: boolean;
  /** Finished and not the current track: the green check. */
  finished: boolean;
  pulsing: boolean;
}

/** Every active track in queue order, not rotated to the current one. */
export function coachRows(
  active: readonly Track[],
  current: Track | null,
  played: ReadonlySet<string>,
  isPlaying: boolean,
): CoachRow[] {
  return active.map((track, position) => {
    const isCurrent = current?.id === track.id;
    return {
      track,
      number: position + 1,
      current: isCurrent,
      finished: !isCurrent && played.has(track.id),
      pulsing: isCurrent && isPlaying,
    };
  });
}

export interface CompleteInput {
  /** The tracks the session was planned over: the queue without its hidden tracks. */
  trackCount: number;
  repeats: number;
  backToBack: boolean;
  plannedSeconds: number;
  summary: SessionSummary;
}

/** Every play of the plan: each track once per round, twice back to back. */
export const plannedPlays = (input: Pick<CompleteInput, "trackCount" | "repeats" | "backToBack">) =>
  input.trackCount * input.repeats * (input.backToBack ? 2 : 1);

/** The complete panel: what the session really did, beside its plan. */
export function completeFigures(input: CompleteInput) {
  const { playedSeconds, plays, skips } = input.summary;
  // Every planned play is played, skipped or not reached; a hidden track was never planned.
  const notReached = Math.max(0, plannedPlays(input) - plays - skips);
  const allPlayed = skips === 0 && notReached === 0;
  const counted = [`${plays} played`, `${skips} skipped`];
  if (notReached > 0) counted.push(`${notReached} not reached`);
  return {
    // "All finished" only when every planned play ran to its end.
    line: allPlayed ? `All ${input.trackCount} tracks finished` : counted.join(", "),
    figures: [
      { value: String(input.trackCount), caption: "Tracks" },
      { value: String(input.repeats), caption: "Rounds" },
      { value: sessionFormat(playedSeconds), caption: "Time" },
    ],
    // The plays are counted once: here when the line above has no room for them.
    detail: allPlayed
      ? `${plays} played · ${sessionFormat(input.plannedSeconds)} planned`
      : `${sessionFormat(input.plannedSeconds)} planned`,
  };
}

/** The countdown cover's digits: 30 % of the window height above 3, half of it from 3 down. */
export function coverDigitSize(remaining: number): "large" | "huge" {
  return remaining > 3 ? "large" : "huge";
}
