// Whether the Coach View covers the screen. The main screen only opens it; the Coach View
// reads the flag and closes itself.
import { signal } from "@preact/signals-core";

export const coachViewShown = signal(false, { name: "coachViewShown" });

export function openCoachView(): void {
  coachViewShown.value = true;
}

export function closeCoachView(): void {
  coachViewShown.value = false;
}

/** "Exit Fullscreen" on the complete panel: the panel goes and the view closes. */
export function exitCompletedSession(sessionComplete: { value: boolean }): void {
  sessionComplete.value = false;
  closeCoachView();
}
