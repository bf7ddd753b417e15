// Where a track is silent, fed block by block beside the loudness: a meet that times a routine
// from its first sound needs to know how long the music is quiet before that, from wherever the
// coach has set the routine's start.

/** A window is silent while no sample of any channel rises above this level. */
export const SILENCE_THRESHOLD_DBFS = -50;
const THRESHOLD = 10 ** (SILENCE_THRESHOLD_DBFS / 20);
/** The resolution of every stretch: finer than a tenth, which is what the badge shows. */
export const SILENCE_WINDOW_SECONDS = 0.01;
/** Quiet inside the music shorter than this is a breath, not a lead-in a start could land in. */
export const MIN_STRETCH_SECONDS = 0.1;
/** Records stay small whatever the track holds; later stretches are let go. */
export const MAX_STRETCHES = 200;

/** Seconds [from, to) in the file where it stays below the threshold. */
export type SilentStretch = [number, number];

export interface SilenceMeter {
  feed(channels: readonly Float32Array[]): void;
  finish(): SilentStretch[];
}

const hundredths = (value: number) => Math.round(value * 100) / 100;

export function createSilenceMeter(rate: number): SilenceMeter {
  const window = Math.max(1, Math.round(rate * SILENCE_WINDOW_SECONDS));
  const stretches: SilentStretch[] = [];
  let frame = 0;
  /** Frame where the present silent run began, or null while sound plays. */
  let quietSince: number | null = 0;
  let windowFrames = 0;
  let windowLoud = false;

  function close(at: number): void {
    if (quietSince === null || stretches.length >= MAX_STRETCHES) return;
    const from = quietSince / rate;
    const to = at / rate;
    // A silent opening counts however short: it is the lead-in itself.
    if (quietSince === 0 ? to > from : to - from >= MIN_STRETCH_SECONDS) {
      stretches.push([hundredths(from), hundredths(to)]);
    }
  }

  function endWindow(): void {
    const start = frame - windowFrames;
    if (windowLoud) {
      close(start);
      quietSince = null;
    } else if (quietSince === null) {
      quietSince = start;
    }
    windowFrames = 0;
    windowLoud = false;
  }

  return {
    feed(channels) {
      const length = channels[0]?.length ?? 0;
      for (let n = 0; n < length; n++) {
        if (!windowLoud) {
          for (const samples of channels) {
            if (Math.abs(samples[n]!) > THRESHOLD) {
              windowLoud = true;
              break;
            }
          }
        }
        frame++;
        windowFrames++;
        if (windowFrames === window) endWindow();
      }
    },
    finish() {
      if (windowFrames > 0) endWindow();
      close(frame);
      quietSince = null;
      return stretches;
    },
  };
}

/** Seconds of the file that stay silent from `from` on: 0 when sound plays there. */
export function silentFrom(stretches: readonly SilentStretch[], from: number): number {
  for (const [start, end] of stretches) {
    if (start > from + 1e-9) break;
    if (from < end) return end - from;
  }
  return 0;
}
