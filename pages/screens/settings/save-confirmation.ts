// "Save Settings": every change applies and is kept at once, so a press writes the kept record
// again and says for a moment whether this computer holds it: "Saved", or that it was not saved.
import { signal, type ReadonlySignal } from "@preact/signals-core";
import { systemClock, type Clock } from "../../playback/clock";

export const SAVED_TEXT = "Saved";
export const NOT_KEPT_TEXT = "Not saved: this computer refused to keep the settings";
export const SAVED_SHOWN_MS = 2000;

export interface SaveConfirmation {
  shown: ReadonlySignal<boolean>;
  /** Whether the last press was kept; what the shown confirmation says. */
  kept: ReadonlySignal<boolean>;
  /** Shows the confirmation; a press while it shows keeps it for the full time again. */
  confirm(kept?: boolean): void;
  dispose(): void;
}

export function createSaveConfirmation(clock: Clock = systemClock): SaveConfirmation {
  const shown = signal(false, { name: "settingsSaved" });
  const kept = signal(true, { name: "settingsKept" });
  let timer: unknown = null;
  const disarm = () => {
    if (timer !== null) clock.clearTimeout(timer);
    timer = null;
  };
  return {
    shown,
    kept,
    confirm(wasKept = true) {
      disarm();
      kept.value = wasKept;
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
