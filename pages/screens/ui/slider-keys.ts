// The keys of the player's own sliders (the seek strips, the volume box): the arrows step, Home
// goes to the start. On a focused slider Left and Right are the slider's, not the session's.

export interface SliderRange {
  min: number;
  max: number;
  step: number;
}

/** The slider's next value for `key`, or null when the key is not the slider's. */
export function sliderKey(key: string, value: number, range: SliderRange): number | null {
  const clamp = (v: number) => Math.min(range.max, Math.max(range.min, v));
  switch (key) {
    case "ArrowRight":
    case "ArrowUp":
      return clamp(value + range.step);
    case "ArrowLeft":
    case "ArrowDown":
      return clamp(value - range.step);
    case "Home":
      return range.min;
    default:
      return null;
  }
}

/** Seconds a seek key moves the routine. */
export const SEEK_STEP_SECONDS = 5;
/** Percent a volume key moves the volume, as the session's + and − keys do. */
export const VOLUME_KEY_STEP = 5;
