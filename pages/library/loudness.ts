// Loudness of decoded audio as broadcasters measure it: K-weighted power in 400 ms blocks,
// gated absolutely at -70 LUFS and relatively 10 LU below the ungated mean, plus the true peak
// found by 4x oversampling and a small waveform of bucket peaks. Pure: plain arrays in, numbers out.

export interface Biquad {
  b: readonly [number, number, number];
  a: readonly [number, number, number];
}

/** The two K-weighting stages (a high shelf for the head's effect, then a high pass) at `rate`. */
export function kWeighting(rate: number): [Biquad, Biquad] {
  const shelfF0 = 1681.974450955533;
  const shelfGain = 3.999843853973347;
  const shelfQ = 0.7071752369554196;
  let k = Math.tan((Math.PI * shelfF0) / rate);
  const vh = Math.pow(10, shelfGain / 20);
  const vb = Math.pow(vh, 0.4996667741545416);
  let a0 = 1 + k / shelfQ + k * k;
  const shelf: Biquad = {
    b: [
      (vh + (vb * k) / shelfQ + k * k) / a0,
      (2 * (k * k - vh)) / a0,
      (vh - (vb * k) / shelfQ + k * k) / a0,
    ],
    a: [1, (2 * (k * k - 1)) / a0, (1 - k / shelfQ + k * k) / a0],
  };
  const passF0 = 38.13547087602444;
  const passQ = 0.5003270373238773;
  k = Math.tan((Math.PI * passF0) / rate);
  a0 = 1 + k / passQ + k * k;
  const pass: Biquad = {
    b: [1, -2, 1],
    a: [1, (2 * (k * k - 1)) / a0, (1 - k / passQ + k * k) / a0],
  };
  return [shelf, pass];
}

/** Surround channels (the fourth and later, as ordered L R C Ls Rs) weigh 1.41. */
function channelWeight(index: number): number {
  return index < 3 ? 1 : 1.41;
}

/** Sum of the K-weighted squares of one channel in steps of `step` samples. */
function weightedStepPower(samples: Float32Array, rate: number, step: number): Float64Array {
  const [s, p] = kWeighting(rate);
  const steps = Math.floor(samples.length / step);
  const out = new Float64Array(steps);
  let x1 = 0,
    x2 = 0,
    y1 = 0,
    y2 = 0,
    z1 = 0,
    z2 = 0;
  for (let n = 0, at = 0; n < steps; n++) {
    let sum = 0;
    for (const end = at + step; at < end; at++) {
      const x = samples[at]!;
      const y = s.b[0] * x + s.b[1] * x1 + s.b[2] * x2 - s.a[1] * y1 - s.a[2] * y2;
      const z = y - 2 * y1 + y2 - p.a[1] * z1 - p.a[2] * z2;
      x2 = x1;
      x1 = x;
      y2 = y1;
      y1 = y;
      z2 = z1;
      z1 = z;
      sum += z * z;
    }
    out[n] = sum;
  }
  return out;
}

const ABSOLUTE_GATE = -70;
const RELATIVE_GATE = -10;
const toLoudness = (power: number) => -0.691 + 10 * Math.log10(power);

/** Integrated loudness in LUFS; null when no block rises above the absolute gate (silence). */
export function integratedLoudness(channels: readonly Float32Array[], rate: number): number | null {
  const step = Math.round(rate / 10);
  const blockSamples = step * 4;
  const perChannel = channels.map((samples) => weightedStepPower(samples, rate, step));
  const steps = perChannel.length > 0 ? Math.min(...perChannel.map((c) => c.length)) : 0;
  const blocks: number[] = [];
  for (let first = 0; first + 4 <= steps; first++) {
    let power = 0;
    perChannel.forEach((power100, index) => {
      const sum =
        power100[first]! + power100[first + 1]! + power100[first + 2]! + power100[first + 3]!;
      power += (channelWeight(index) * sum) / blockSamples;
    });
    blocks.push(power);
  }
  const aboveAbsolute = blocks.filter((power) => toLoudness(power) > ABSOLUTE_GATE);
  if (aboveAbsolute.length === 0) return null;
  const mean = (list: number[]) => list.reduce((a, b) => a + b, 0) / list.length;
  const relative = toLoudness(mean(aboveAbsolute)) + RELATIVE_GATE;
  const kept = aboveAbsolute.filter((power) => toLoudness(power) > relative);
  return toLoudness(mean(kept));
}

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
const PEAK_CHUNK = 1024;
/** Oversampling cannot lift a chunk's peak by more than this factor (about +6 dB). */
const OVERSHOOT_LIMIT = 2;

/** Highest absolute value of the signal oversampled 4x, as a linear factor (1 = full scale). */
export function truePeak(channels: readonly Float32Array[]): number {
  let peak = 0;
  for (const samples of channels) {
    for (let start = 0; start < samples.length; start += PEAK_CHUNK) {
      const end = Math.min(samples.length, start + PEAK_CHUNK);
      let chunkPeak = 0;
      for (let n = start; n < end; n++) chunkPeak = Math.max(chunkPeak, Math.abs(samples[n]!));
      peak = Math.max(peak, chunkPeak);
      // Nothing near the peak so far here, counting the neighbours that feed the interpolator.
      const reach = Math.min(samples.length, end + TAPS_PER_PHASE);
      let around = chunkPeak;
      for (let n = end; n < reach; n++) around = Math.max(around, Math.abs(samples[n]!));
      if (around * OVERSHOOT_LIMIT <= peak) continue;
      for (let n = start; n < end; n++) {
        for (const taps of TAPS) {
          let sum = 0;
          for (let k = 0; k < TAPS_PER_PHASE; k++) {
            const at = n + k - TAPS_PER_PHASE / 2 + 1;
            if (at >= 0 && at < samples.length) sum += taps[k]! * samples[at]!;
          }
          peak = Math.max(peak, Math.abs(sum));
        }
      }
    }
  }
  return peak;
}

export const toDecibels = (linear: number) => 20 * Math.log10(linear);

export const PEAK_COUNT = 300;

/** The loudest sample of each of `count` equal slices of the track, 0..1, to 3 decimals. */
export function bucketPeaks(channels: readonly Float32Array[], count = PEAK_COUNT): number[] {
  const length = channels.length > 0 ? Math.min(...channels.map((c) => c.length)) : 0;
  if (length === 0) return [];
  return Array.from({ length: count }, (_, bucket) => {
    const start = Math.floor((bucket * length) / count);
    const end = Math.max(start + 1, Math.floor(((bucket + 1) * length) / count));
    let peak = 0;
    for (const samples of channels) {
      for (let n = start; n < end && n < length; n++) peak = Math.max(peak, Math.abs(samples[n]!));
    }
    return Math.round(Math.min(1, peak) * 1000) / 1000;
  });
}

/** What a track's audio measured; stored with the track. */
export interface AudioAnalysis {
  /** Integrated loudness, LUFS; null for silence. */
  loudnessLufs: number | null;
  /** True peak, dBTP; null for silence. */
  truePeakDbtp: number | null;
  /** Bucket peaks across the track, 0..1. */
  peaks: number[];
}

const hundredths = (value: number) => Math.round(value * 100) / 100;

export function analyseAudio(channels: readonly Float32Array[], rate: number): AudioAnalysis {
  const loudness = integratedLoudness(channels, rate);
  const peak = truePeak(channels);
  return {
    loudnessLufs: loudness === null ? null : hundredths(loudness),
    truePeakDbtp: peak > 0 ? hundredths(toDecibels(peak)) : null,
    peaks: bucketPeaks(channels),
  };
}
