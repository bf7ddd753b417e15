// Whether the Coach View covers the screen. The main screen only opens it; the Coach View
// reads the flag and closes itself. Opened as "fullscreen mode", it also fills the screen, and
// leaving full screen (Escape, F11) closes it.
import { signal, type ReadonlySignal } from "@preact/signals-core";
import type { PlaybackEngine } from "../../playback/engine";
import { createFullscreenMode, type FullscreenDocument } from "./fullscreen-mode";

export interface CoachState {
  shown: ReadonlySignal<boolean>;
  fullscreenActive: ReadonlySignal<boolean>;
  open(): void;
  close(): void;
  /** "Enter fullscreen mode": the Coach View, filling the screen; pressed again, leaves both. */
  toggleFullscreenMode(): void;
  /** "Exit Fullscreen" on the complete panel: the panel goes and the view closes. */
  exitCompletedSession(engine: Pick<PlaybackEngine, "send">): void;
}

/** `doc` is the page's document, which says whether the page fills the screen; none when prerendered. */
export function createCoachState(doc: FullscreenDocument | null): CoachState {
  const shown = signal(false, { name: "coachViewShown" });
  const close = () => {
    shown.value = false;
    fullscreen.exit();
  };
  const fullscreen = createFullscreenMode(doc, close);
  const open = () => {
    shown.value = true;
  };
  return {
    shown,
    fullscreenActive: fullscreen.active,
    open,
    close,
    toggleFullscreenMode() {
      if (fullscreen.active.value) {
        close();
        return;
      }
      open();
      fullscreen.request();
    },
    exitCompletedSession(engine) {
      void engine.send({ type: "dismissComplete" });
      close();
    },
  };
}
