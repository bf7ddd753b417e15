// The words and numbers the Coach View shows for a given state.
import { formatDuration, type Track } from "../../library/track";
import { clockFormat, sessionFormat, type UpNext } from "../../playback/timing";
import { countingDown, type GapInput } from "../now-playing/now-playing-text";

export const EMPTY_HINT = "Upload tracks to begin";

export interface CoachTextInput extends GapInput {
  sessionRemaining: number;
  activeCount: number;
  gapSeconds: number;
  track: Track | null;
  upNext: UpNext;
  positionLine: string | null;
  /** The current play's round, or null in a one-round session. */
  roundLine: string | null;
  position: number;
  duration: number;
  isPlaying: boolean;
}

export interface CoachText {
  figure: string;
  caption: string;
  title: string;
  time: string;
  /** Shown dimmed after the time, with its " / ". */
  duration: string | null;
  position: string;
  /** "Round r of R" of the play shown, or null in a one-round session. */
  round: string | null;
}

export function coachText(input: CoachTextInput): CoachText {
  // Without its seconds on screen a gap reads like the rest of the session.
  const gap = countingDown(input);
  return {
    figure: gap ? String(input.countdownRemaining) : sessionFormat(input.sessionRemaining),
    // Always "tracks", also for one.
    caption: gap ? "Next Track In" : `${input.activeCount} tracks + ${input.gapSeconds}s gaps`,
    title: gap ? input.upNext.title : (input.track?.title ?? "No Track Selected"),
    time: input.position > 0 || input.isPlaying ? clockFormat(input.position) : "00:00",
    duration: input.duration > 0 ? formatDuration(input.duration) : null,
    position: gap ? input.upNext.position : (input.positionLine ?? EMPTY_HINT),
    round: gap ? input.upNext.round : input.roundLine,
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

/** The complete panel's figures: the plan as it stands, not a measurement. */
export function completeFigures(queueLength: number, repeats: number, total: number) {
  return {
    line: `All ${queueLength} tracks finished`,
    figures: [
      { value: String(queueLength), caption: "Tracks" },
      { value: String(repeats), caption: "Rounds" },
      { value: sessionFormat(total), caption: "Time" },
    ],
  };
}

/** The countdown cover's digits: 30 % of the window height above 3, half of it from 3 down. */
export function coverDigitSize(remaining: number): "large" | "huge" {
  return remaining > 3 ? "large" : "huge";
}
