// The call a timer's routine is at, in words large enough to read from the beam: "10 s left" for
// a few seconds after its tones, and "Time" once the time is up.
import { timerSpec, type TimerFields } from "../../library/timer-fields";

/** How long a call stays on screen after its tones. */
export const CALL_SHOWN_SECONDS = 5;
export const TIME_UP_TEXT = "Time";

export interface TimerCall {
  text: string;
  /** The call's seconds left; 0 once the time is up. Tells one call from the next. */
  left: number;
}

/** The call shown at `elapsed` seconds of a timer's play; null for music or between calls. */
export function timerCallAt(track: TimerFields | null, elapsed: number): TimerCall | null {
  const spec = track ? timerSpec(track) : null;
  if (!spec || !Number.isFinite(elapsed)) return null;
  if (elapsed >= spec.seconds) return { text: TIME_UP_TEXT, left: 0 };
  for (const left of [...spec.calls].sort((a, b) => a - b)) {
    const at = spec.seconds - left;
    if (elapsed >= at && elapsed < at + CALL_SHOWN_SECONDS) return { text: `${left} s left`, left };
  }
  return null;
}
