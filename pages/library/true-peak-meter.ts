// The true peak, fed block by block: the highest absolute value of the signal oversampled 4x, as
// a linear factor (1 = full scale). Each channel keeps only the chunk under way with the few
// samples before and after it that the interpolator reads.

const PHASES = 4;
const TAPS_PER_PHASE = 12;

/** Windowed-sinc interpolator, one row of taps per phase between two samples. */
function interpolatorTaps(): Float64Array[] {
  const length = PHASES * TAPS_PER_PHASE;
  const centre = (length - 1) / 2;
  const full = Array.from({ length }, (_, n) => {
    const t = (n - centre) / PHASES;
    const sinc = t === 0 ? 1 : Math.sin(Math.PI * t) / (Math.PI * t);
    const window = 0.5 - 0.5 * Math.cos((2 * Math.PI * (n + 0.5)) / length);
    return sinc * window;
  });
  return Array.from({ length: PHASES }, (_, phase) => {
    const row = new Float64Array(TAPS_PER_PHASE);
    for (let k = 0; k < TAPS_PER_PHASE; k++) row[k] = full[k * PHASES + phase]!;
    const gain = row.reduce((a, b) => a + b, 0);
    return row.map((tap) => tap / gain);
  });
}

const TAPS = interpolatorTaps();
const CHUNK = 1024;
/** Samples before a chunk's first that the interpolator reads. */
const BEHIND = TAPS_PER_PHASE / 2 - 1;
/** Samples after a chunk's last that may lift its oversampled peak. */
const AHEAD = TAPS_PER_PHASE;
/** Oversampling cannot lift a chunk's peak by more than this factor (about +6 dB). */
const OVERSHOOT_LIMIT = 2;

export interface TruePeakMeter {
  /** One block of every channel, all of the same length. */
  feed(channels: readonly Float32Array[]): void;
  finish(): number;
}

/**
 * Chunks are measured in time order, channel after channel within each, whatever the blocks'
 * sizes, so the chunks skipped as too quiet to matter are the same however the audio is fed.
 */
export function createTruePeakMeter(channelCount: number): TruePeakMeter {
  // Each window holds BEHIND samples, then the chunk, then AHEAD; zeros stand for audio outside
  // the track, which the interpolator reads as silence.
  const windows = Array.from(
    { length: channelCount },
    () => new Float32Array(BEHIND + CHUNK + AHEAD),
  );
  let filled = BEHIND;
  let peak = 0;

  /** Measures the chunk of `length` samples in each window. */
  function measureChunk(length: number, available: number): void {
    for (const window of windows) {
      const start = BEHIND;
      const end = BEHIND + length;
      let chunkPeak = 0;
      for (let n = start; n < end; n++) chunkPeak = Math.max(chunkPeak, Math.abs(window[n]!));
      peak = Math.max(peak, chunkPeak);
      let around = chunkPeak;
      for (let n = end; n < available; n++) around = Math.max(around, Math.abs(window[n]!));
      if (around * OVERSHOOT_LIMIT <= peak) continue;
      for (let n = start; n < end; n++) {
        for (const taps of TAPS) {
          let sum = 0;
          for (let k = 0; k < TAPS_PER_PHASE; k++) sum += taps[k]! * window[n + k - BEHIND]!;
          peak = Math.max(peak, Math.abs(sum));
        }
      }
    }
  }

  /** Moves the next chunk's samples, and those before it, to the windows' start. */
  function shift(): void {
    for (const window of windows) window.copyWithin(0, CHUNK, filled);
    filled -= CHUNK;
  }

  return {
    feed(channels) {
      const length = channels[0]?.length ?? 0;
      for (let at = 0; at < length;) {
        const take = Math.min(length - at, windows[0]!.length - filled);
        windows.forEach((window, index) =>
          window.set(channels[index]!.subarray(at, at + take), filled),
        );
        filled += take;
        at += take;
        if (filled === windows[0]!.length) {
          measureChunk(CHUNK, filled);
          shift();
        }
      }
    },
    finish() {
      while (filled > BEHIND) {
        const length = Math.min(CHUNK, filled - BEHIND);
        for (const window of windows) window.fill(0, filled);
        measureChunk(length, filled);
        if (length < CHUNK) break;
        shift();
      }
      return peak;
    },
  };
}
