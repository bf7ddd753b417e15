// "Save Settings" has nothing left to save (every change applies at once), so a press only
// confirms that the settings are kept: "Saved" shows for a moment.
import { signal, type ReadonlySignal } from "@preact/signals-core";
import { systemClock, type Clock } from "../../playback/clock";

export const SAVED_TEXT = "Saved";
export const SAVED_SHOWN_MS = 2000;

export interface SaveConfirmation {
  shown: ReadonlySignal<boolean>;
  /** Shows the confirmation; a press while it shows keeps it for the full time again. */
  confirm(): void;
  dispose(): void;
}

export function createSaveConfirmation(clock: Clock = systemClock): SaveConfirmation {
  const shown = signal(false, { name: "settingsSaved" });
  let timer: unknown = null;
  const disarm = () => {
    if (timer !== null) clock.clearTimeout(timer);
    timer = null;
  };
  return {
    shown,
    confirm() {
      disarm();
      shown.value = true;
      timer = clock.setTimeout(() => {
        timer = null;
        shown.value = false;
      }, SAVED_SHOWN_MS);
    },
    dispose() {
      disarm();
      shown.value = false;
    },
  };
}

/** The one confirmation of the page's settings screen. */
export const saveConfirmation = createSaveConfirmation();
