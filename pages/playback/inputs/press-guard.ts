// A double tap on a start button must not start and pause at once: a press that comes within a
// moment of a start is the same tap's echo and is ignored, whichever control it comes from.
import type { Clock } from "../clock";

export const DOUBLE_TAP_MS = 300;

/** A press at `now` echoes the start made at `startedAt`. */
export function isDoubleTap(startedAt: number | null, now: number): boolean {
  return startedAt !== null && now - startedAt >= 0 && now - startedAt < DOUBLE_TAP_MS;
}

export interface PressGuard {
  /** The press at this moment is a second tap, to be ignored. */
  ignores(): boolean;
  /** A press has just started or resumed playback. */
  started(): void;
}

export function createPressGuard(clock: Pick<Clock, "now">): PressGuard {
  let startedAt: number | null = null;
  return {
    ignores: () => isDoubleTap(startedAt, clock.now()),
    started() {
      startedAt = clock.now();
    },
  };
}
