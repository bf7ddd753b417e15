// Where sound starts and stops in a recording of the speaker: mono 16-bit samples cut into
// stretches of sound, each separated from the next by a stretch of silence.

export interface Stretch {
  /** Seconds from the recording's start. */
  start: number;
  end: number;
}

/** Stretches louder than `threshold` (of full scale), joined across silences shorter than `joinMs`. */
export function soundStretches(
  samples: Int16Array,
  rate: number,
  threshold = 0.01,
  joinMs = 30,
): Stretch[] {
  const level = threshold * 32768;
  const join = Math.round((joinMs / 1000) * rate);
  const stretches: Stretch[] = [];
  let start = -1;
  let last = -1;
  for (let i = 0; i < samples.length; i++) {
    if (Math.abs(samples[i]!) < level) continue;
    if (start >= 0 && i - last > join) {
      stretches.push({ start: start / rate, end: (last + 1) / rate });
      start = -1;
    }
    if (start < 0) start = i;
    last = i;
  }
  if (start >= 0) stretches.push({ start: start / rate, end: (last + 1) / rate });
  return stretches;
}
