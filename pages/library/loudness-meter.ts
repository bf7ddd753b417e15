// Integrated loudness as broadcasters measure it, fed block by block: K-weighted power in 400 ms
// blocks overlapping by 300 ms, gated absolutely at -70 LUFS and relatively 10 LU below the
// ungated mean. Only the filters' state, the last few 100 ms steps and one number per block are
// kept, so a track of any length is measured in a few hundred kilobytes.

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

const ABSOLUTE_GATE = -70;
const RELATIVE_GATE = -10;
const STEPS_PER_BLOCK = 4;
const toLoudness = (power: number) => -0.691 + 10 * Math.log10(power);

/** One channel's K-weighting filters and the sum of squares of the step under way. */
class WeightedChannel {
  private x1 = 0;
  private x2 = 0;
  private y1 = 0;
  private y2 = 0;
  private z1 = 0;
  private z2 = 0;
  /** Whole steps' sums from step number `first` on: those not yet counted and the three before. */
  steps: number[] = [];
  first = 0;
  private sum = 0;
  private inStep = 0;

  constructor(
    private readonly shelf: Biquad,
    private readonly pass: Biquad,
    private readonly step: number,
  ) {}

  get completed(): number {
    return this.first + this.steps.length;
  }

  /** The sum of squares over four steps ending with step number `last`. */
  blockSum(last: number): number {
    const at = last - this.first;
    const s = this.steps;
    return s[at - 3]! + s[at - 2]! + s[at - 1]! + s[at]!;
  }

  /** Lets go of the steps before the three that a block ending after `counted` still needs. */
  forget(counted: number): void {
    const drop = counted - (STEPS_PER_BLOCK - 1) - this.first;
    if (drop <= 0) return;
    this.steps = this.steps.slice(drop);
    this.first += drop;
  }

  feed(samples: Float32Array): void {
    const s = this.shelf;
    const p = this.pass;
    let { x1, x2, y1, y2, z1, z2, sum, inStep } = this;
    for (let at = 0; at < samples.length; at++) {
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
      if (++inStep === this.step) {
        this.steps.push(sum);
        sum = 0;
        inStep = 0;
      }
    }
    Object.assign(this, { x1, x2, y1, y2, z1, z2, sum, inStep });
  }
}

export interface LoudnessMeter {
  /** One block of every channel, all of the same length. */
  feed(channels: readonly Float32Array[]): void;
  /** Integrated loudness in LUFS; null when no block rises above the absolute gate (silence). */
  finish(): number | null;
}

export function createLoudnessMeter(rate: number, channelCount: number): LoudnessMeter {
  const step = Math.round(rate / 10);
  const blockSamples = step * STEPS_PER_BLOCK;
  const [shelf, pass] = kWeighting(rate);
  const channels = Array.from(
    { length: channelCount },
    () => new WeightedChannel(shelf, pass, step),
  );
  const blocks: number[] = [];
  let counted = 0;

  return {
    feed(samples) {
      channels.forEach((channel, index) => channel.feed(samples[index]!));
      const whole = channelCount > 0 ? Math.min(...channels.map((c) => c.completed)) : 0;
      for (; counted < whole; counted++) {
        if (counted + 1 < STEPS_PER_BLOCK) continue;
        let power = 0;
        channels.forEach((channel, index) => {
          power += (channelWeight(index) * channel.blockSum(counted)) / blockSamples;
        });
        blocks.push(power);
      }
      for (const channel of channels) channel.forget(counted);
    },
    finish() {
      const aboveAbsolute = blocks.filter((power) => toLoudness(power) > ABSOLUTE_GATE);
      if (aboveAbsolute.length === 0) return null;
      const mean = (list: number[]) => list.reduce((a, b) => a + b, 0) / list.length;
      const relative = toLoudness(mean(aboveAbsolute)) + RELATIVE_GATE;
      const kept = aboveAbsolute.filter((power) => toLoudness(power) > relative);
      return toLoudness(mean(kept));
    },
  };
}
