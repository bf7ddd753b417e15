// The gain chain after the element: the coach's volume and mute, the levelling and the routine's
// own gain, and the fades, as the element's volume and, above full scale, the booster's gain. The
// booster is made only once a routine needs more than the element gives.
import { effect, type ReadonlySignal } from "@preact/signals-core";
import { createElementBooster, existingBooster, type Booster } from "./booster";
import type { ElementDriverOptions } from "./element-driver-api";
import { outputGain } from "./levelling";
import type { PlaybackElement } from "./playback-element";

export interface OutputChainInputs {
  element: PlaybackElement;
  options: Pick<ElementDriverOptions, "volume" | "muted" | "levelGainDb" | "createBooster">;
  /** The loaded routine's own gain, dB. */
  gainOffsetDb: ReadonlySignal<number>;
  /** The fades together, 0 to 1. */
  level: ReadonlySignal<number>;
  isPlaying: ReadonlySignal<boolean>;
}

/** Keeps the element's output at what the inputs ask; returns the stop. */
export function driveOutput(inputs: OutputChainInputs): () => void {
  const { element, options, isPlaying } = inputs;
  const createBooster = options.createBooster ?? createElementBooster;
  let booster: Booster | null | undefined = existingBooster(element);
  const stopVolume = effect(() => {
    const out = outputGain(
      options.volume.value,
      options.muted.value,
      options.levelGainDb.value + inputs.gainOffsetDb.value,
      inputs.level.value,
    );
    element.volume = out.elementVolume;
    if (out.boost > 1 && booster === undefined) {
      booster = createBooster(element);
      booster?.setRunning(isPlaying.peek());
    }
    booster?.setGain(out.boost);
  });
  const stopBoosterRun = effect(() => {
    const playing = isPlaying.value;
    booster?.setRunning(playing);
  });
  return () => {
    stopVolume();
    stopBoosterRun();
    booster?.setRunning(false);
  };
}
