// The seek strips' bars and the pointer arithmetic of the strips and the volume box.

export const WIDE_BAR_COUNT = 80;
export const COMPACT_BAR_COUNT = 50;
const COMPACT_PATTERN = [40, 60, 80, 55, 70, 45, 85, 50, 65, 75];

/** Bar heights in percent; a track's id gives it its own fixed pattern. */
export function wideBarHeights(trackId: string | null): number[] {
  return Array.from({ length: WIDE_BAR_COUNT }, (_, i) => {
    if (trackId === null) return 15 + ((17 * i + 31) % 100) * 0.4;
    const code = trackId.length > 0 ? trackId.charCodeAt(i % trackId.length) : 0;
    return 20 + ((7 * code + 13 * i) % 100) * 0.8;
  });
}

/** The lowest bar of a measured waveform, so silence still shows as a line. */
export const WAVEFORM_FLOOR = 6;

/**
 * Bar heights in percent from a track's measured peaks: each bar shows the loudest peak of its
 * share of the track, scaled to the track's loudest, so a quiet song still shows its shape.
 * Null without peaks (not measured yet): the strip keeps its plain bars.
 */
export function waveformHeights(
  peaks: readonly number[] | undefined,
  count: number,
): number[] | null {
  if (!peaks || peaks.length === 0 || count <= 0) return null;
  const loudest = Math.max(...peaks);
  return Array.from({ length: count }, (_, bar) => {
    const start = Math.floor((bar * peaks.length) / count);
    const end = Math.max(start + 1, Math.floor(((bar + 1) * peaks.length) / count));
    let peak = 0;
    for (let at = start; at < end && at < peaks.length; at++) peak = Math.max(peak, peaks[at]!);
    const share = loudest > 0 ? peak / loudest : 0;
    return WAVEFORM_FLOOR + (100 - WAVEFORM_FLOOR) * share;
  });
}

export function wideBarFilled(i: number, progress: number, hasTrack: boolean): boolean {
  return hasTrack && (i / WIDE_BAR_COUNT) * 100 < progress;
}

export function compactBarHeights(): number[] {
  return Array.from({ length: COMPACT_BAR_COUNT }, (_, i) => COMPACT_PATTERN[i % 10]!);
}

export function compactBarFilled(i: number, progress: number): boolean {
  return (i / COMPACT_BAR_COUNT) * 100 <= progress;
}

export function compactPlayhead(progress: number): number {
  return Math.max(8, 0.92 * Math.min(progress, 100) + 8);
}

export interface StripBox {
  left: number;
  width: number;
}

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

/** Where a press on the wide strip seeks to; null while the duration is unknown. */
export function wideSeekTarget(x: number, box: StripBox, duration: number): number | null {
  if (!(duration > 0) || !(box.width > 0)) return null;
  return clamp((x - box.left) / box.width, 0, 1) * duration;
}

/** Where a press on the compact strip seeks to (the engine keeps it at or above zero). */
export function compactSeekTarget(x: number, box: StripBox, duration: number): number | null {
  if (!(duration > 0) || !(box.width > 0)) return null;
  return ((x - box.left) / box.width) * duration;
}

/** The volume box's value for a pointer position. */
export function volumeAt(x: number, box: StripBox): number {
  if (!(box.width > 0)) return 0;
  return Math.round(clamp(((x - box.left) / box.width) * 100, 0, 100));
}
