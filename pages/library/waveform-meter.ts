// The small waveform drawn on the seek strips, fed block by block: the loudest sample of each of
// `count` equal slices of the track. The slices are cut by the track's length, known before its
// audio is read; audio beyond that length counts in the last slice.

export const PEAK_COUNT = 300;

export interface WaveformMeter {
  /** One block of every channel, all of the same length. */
  feed(channels: readonly Float32Array[]): void;
  /** Each slice's peak, 0..1, to 3 decimals; none for a track without audio. */
  finish(): number[];
}

export function createWaveformMeter(frames: number, count = PEAK_COUNT): WaveformMeter {
  const peaks = new Float64Array(frames > 0 ? count : 0);
  // A slice holds at least one frame, so a track shorter than `count` frames has slices that
  // share frames.
  const start = (slice: number) => Math.floor((slice * frames) / count);
  const end = (slice: number) =>
    Math.max(start(slice) + 1, Math.floor(((slice + 1) * frames) / count));
  let position = 0;
  /** The first slice that has not ended before `position`. */
  let slice = 0;

  return {
    feed(channels) {
      const length = channels[0]?.length ?? 0;
      if (peaks.length === 0) return;
      const blockEnd = position + length;
      while (slice < count - 1 && end(slice) <= position) slice++;
      for (let s = slice; s < count && start(s) < blockEnd; s++) {
        const from = Math.max(start(s), position) - position;
        const to = (s === count - 1 ? blockEnd : Math.min(end(s), blockEnd)) - position;
        let peak = peaks[s]!;
        for (const samples of channels) {
          for (let n = from; n < to; n++) peak = Math.max(peak, Math.abs(samples[n]!));
        }
        peaks[s] = peak;
      }
      position = blockEnd;
    },
    finish() {
      return Array.from(peaks, (peak) => Math.round(Math.min(1, peak) * 1000) / 1000);
    },
  };
}
