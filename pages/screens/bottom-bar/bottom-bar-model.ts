// The bottom bar's session button, its session time and quick steppers.
import type { SettingsStore } from "../../playback/settings";
import { sessionFormat } from "../../playback/timing";
import { countingDown, type GapInput } from "../now-playing/now-playing-text";

export type SessionButtonLook = "countdown" | "pause" | "start";

export interface SessionButtonState extends GapInput {
  isPlaying: boolean;
  sessionActive: boolean;
}

export function sessionButton(
  state: SessionButtonState,
  narrow: boolean,
): { label: string; look: SessionButtonLook } {
  // A gap whose seconds are hidden still reads as a gap. The wide screen shows the seconds on
  // its big clock, so the wide button keeps to its word.
  if (state.countdownActive && (!countingDown(state) || !narrow))
    return { label: "GAP", look: "countdown" };
  if (state.countdownActive)
    return { label: `GAP ${state.countdownRemaining}s`, look: "countdown" };
  if (state.isPlaying) return { label: "Pause Session", look: "pause" };
  return {
    label: state.sessionActive ? "Resume Session" : "Start Session",
    look: "start",
  };
}

export const GAP_STEPPER = { min: 0, max: 120, step: 5 };
export const WIDE_REPEAT_STEPPER = { min: 1, max: 99, step: 1 };
export const NARROW_REPEAT_STEPPER = { min: 1, max: 20, step: 1 };

export interface StepperRange {
  min: number;
  max: number;
  step: number;
}

/** One press of minus (-1) or plus (+1) from the live value. */
export function stepValue(value: number, range: StepperRange, direction: -1 | 1): number {
  return direction < 0
    ? Math.max(range.min, value - range.step)
    : Math.min(range.max, value + range.step);
}

export function stepGap(settings: Pick<SettingsStore, "setGap">, direction: -1 | 1): void {
  settings.setGap((gap) => stepValue(gap, GAP_STEPPER, direction));
}

export function stepRepeats(
  settings: Pick<SettingsStore, "setRepeats">,
  range: StepperRange,
  direction: -1 | 1,
): void {
  settings.setRepeats((repeats) => stepValue(repeats, range, direction));
}

/** The wide "REPEAT PLAYLIST" value, as Settings and the narrow bar say it: "1x", "3x". */
export function wideRepeatText(repeats: number): string {
  return `${repeats}x`;
}

/** The session time: the plan, and while a session runs what is left of it beside the plan. */
export function barTime(
  sessionActive: boolean,
  remainingSeconds: number,
  plannedSeconds: number,
): { left: string | null; plan: string } {
  return {
    left: sessionActive ? sessionFormat(remainingSeconds) : null,
    plan: sessionFormat(plannedSeconds),
  };
}
