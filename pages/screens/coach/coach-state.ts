// Whether the Coach View covers the screen. The main screen only opens it; the Coach View
// reads the flag and closes itself. Opened as "fullscreen mode", it also fills the screen, and
// leaving full screen (Escape, F11) closes it.
import { signal } from "@preact/signals-core";
import type { PlaybackEngine } from "../../playback/engine";
import { createFullscreenMode, type FullscreenDocument } from "./fullscreen-mode";

export const coachViewShown = signal(false, { name: "coachViewShown" });

const fullscreen = createFullscreenMode(
  typeof document === "undefined" ? null : (document as FullscreenDocument),
  closeCoachView,
);

export const fullscreenActive = fullscreen.active;

export function openCoachView(): void {
  coachViewShown.value = true;
}

export function closeCoachView(): void {
  coachViewShown.value = false;
  fullscreen.exit();
}

/** "Enter fullscreen mode": the Coach View, filling the screen; pressed again, leaves both. */
export function toggleFullscreenMode(): void {
  if (fullscreen.active.value) {
    closeCoachView();
    return;
  }
  openCoachView();
  fullscreen.request();
}

/** "Exit Fullscreen" on the complete panel: the panel goes and the view closes. */
export function exitCompletedSession(engine: Pick<PlaybackEngine, "send">): void {
  void engine.send({ type: "dismissComplete" });
  closeCoachView();
}
