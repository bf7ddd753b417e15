// A start whose sound has not come yet: a large track read back from the store can take seconds
// before the element plays. After a short while the screens say "Loading…" instead of leaving the
// coach in front of a silent "Playing".
import type { Signal } from "@preact/signals-core";
import type { Clock } from "../clock";

/** How long a start may stay silent before the screens say it is loading. */
export const LOADING_AFTER_MS = 700;

export interface SoundWait {
  /** The element was asked to play ("play"). */
  asked(): void;
  /** The sound came ("playing"), or the play stopped before it did. */
  settled(): void;
  dispose(): void;
}

export function createSoundWait(clock: Clock, loading: Signal<boolean>): SoundWait {
  let timer: unknown = null;
  const stopTimer = () => {
    if (timer !== null) clock.clearTimeout(timer);
    timer = null;
  };
  return {
    asked() {
      stopTimer();
      timer = clock.setTimeout(() => {
        timer = null;
        loading.value = true;
      }, LOADING_AFTER_MS);
    },
    settled() {
      stopTimer();
      loading.value = false;
    },
    dispose: stopTimer,
  };
}
