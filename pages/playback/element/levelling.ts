// How loud each track plays: its gain brings its measured loudness to the coach's target, held
// so that its true peak stays below the ceiling. Volume and mute act on top, as they always have.
import type { AudioAnalysis } from "../../library/loudness";

export const PEAK_CEILING_DBTP = -1;
export const DEFAULT_TARGET_LUFS = -16;

/** Gain in dB for a track; 0 (unity) while it is unmeasured, silent, or levelling is off. */
export function levelGainDb(
  analysis: Pick<AudioAnalysis, "loudnessLufs" | "truePeakDbtp"> | null,
  targetLufs: number,
  enabled: boolean,
): number {
  if (!enabled || !analysis || analysis.loudnessLufs === null) return 0;
  const wanted = targetLufs - analysis.loudnessLufs;
  const headroom =
    analysis.truePeakDbtp === null ? Infinity : PEAK_CEILING_DBTP - analysis.truePeakDbtp;
  return Math.min(wanted, headroom);
}

export interface OutputGain {
  /** The audio element's own volume, 0..1. */
  elementVolume: number;
  /** The gain after the element, 1 or more; 1 needs no audio graph at all. */
  boost: number;
}

/**
 * Splits volume × levelling gain × fade level between the element's volume (which cannot pass 1) and a boost
 * after it, so the boost is needed only when the product goes above full scale.
 */
export function outputGain(
  volumePercent: number,
  muted: boolean,
  gainDb: number,
  fadeLevel = 1,
): OutputGain {
  if (muted) return { elementVolume: 0, boost: 1 };
  const volume = Math.min(1, Math.max(0, volumePercent / 100));
  const fade = Math.min(1, Math.max(0, fadeLevel));
  const total = volume * Math.pow(10, gainDb / 20) * fade;
  if (total <= 1) return { elementVolume: total, boost: 1 };
  return { elementVolume: 1, boost: total };
}
