import { describe, expect, it } from "vitest";
import {
  analyseAudio,
  bucketPeaks,
  integratedLoudness,
  kWeighting,
  toDecibels,
  truePeak,
} from "./loudness";

const sine = (
  rate: number,
  seconds: number,
  frequency: number,
  dbfs: number,
  phase = 0,
): Float32Array => {
  const amplitude = Math.pow(10, dbfs / 20);
  return Float32Array.from(
    { length: Math.round(rate * seconds) },
    (_, n) => amplitude * Math.sin((2 * Math.PI * frequency * n) / rate + phase),
  );
};

const join = (...parts: Float32Array[]) => {
  const out = new Float32Array(parts.reduce((sum, part) => sum + part.length, 0));
  let at = 0;
  for (const part of parts) {
    out.set(part, at);
    at += part.length;
  }
  return out;
};

describe("K-weighting", () => {
  it("matches the published coefficients at 48 kHz", () => {
    const [shelf, pass] = kWeighting(48000);
    const expected = [
      [shelf.b[0], 1.53512485958697],
      [shelf.b[1], -2.69169618940638],
      [shelf.b[2], 1.19839281085285],
      [shelf.a[1], -1.69065929318241],
      [shelf.a[2], 0.73248077421585],
      [pass.a[1], -1.99004745483398],
      [pass.a[2], 0.99007225036621],
    ];
    for (const [got, want] of expected) expect(got).toBeCloseTo(want!, 6);
  });
});

describe("integrated loudness", () => {
  it.each([
    // The broadcasters' first reference: a 1 kHz sine at -23 dBFS on both channels.
    { name: "stereo 997 Hz at -23 dBFS, 48 kHz", rate: 48000, channels: 2, dbfs: -23, lufs: -23 },
    { name: "stereo 997 Hz at -20 dBFS, 44.1 kHz", rate: 44100, channels: 2, dbfs: -20, lufs: -20 },
    { name: "mono 997 Hz at -20 dBFS", rate: 44100, channels: 1, dbfs: -20, lufs: -23 },
    { name: "mono at -6 dBFS", rate: 44100, channels: 1, dbfs: -6, lufs: -9 },
    { name: "mono at -26 dBFS", rate: 44100, channels: 1, dbfs: -26, lufs: -29 },
  ])("$name reads $lufs LUFS", ({ rate, channels, dbfs, lufs }) => {
    const tone = sine(rate, 5, 997, dbfs);
    const measured = integratedLoudness(
      Array.from({ length: channels }, () => tone),
      rate,
    );
    expect(measured).not.toBeNull();
    expect(Math.abs(measured! - lufs)).toBeLessThan(0.1);
  });

  it("weighs low tones down (100 Hz) and presence up (3 kHz) against 1 kHz", () => {
    const at = (frequency: number) => integratedLoudness([sine(48000, 3, frequency, -20)], 48000)!;
    expect(at(100)).toBeLessThan(at(997) - 0.5);
    expect(at(3000)).toBeGreaterThan(at(997) + 1.5);
  });

  it("leaves silence unmeasured and gates it out of a tone", () => {
    const rate = 44100;
    const silence = new Float32Array(rate * 5);
    expect(integratedLoudness([silence], rate)).toBeNull();
    expect(integratedLoudness([], rate)).toBeNull();
    // Second reference case: -36, -23, -36 dBFS stretches read -23 LUFS (relative gate).
    const stepped = join(
      sine(rate, 10, 997, -36),
      sine(rate, 60, 997, -23),
      sine(rate, 10, 997, -36),
    );
    expect(Math.abs(integratedLoudness([stepped, stepped], rate)! + 23)).toBeLessThan(0.1);
    const halfSilent = join(sine(rate, 5, 997, -20), silence);
    // Only the few blocks across the edge count partly silent.
    expect(Math.abs(integratedLoudness([halfSilent], rate)! + 23)).toBeLessThan(0.3);
  });
});

describe("true peak", () => {
  it.each([
    // A quarter-rate sine sampled at 45 degrees never hits its crest: +3 dB over the samples.
    {
      name: "fs/4 sine between samples",
      samples: sine(48000, 0.1, 12000, -6, Math.PI / 4),
      dbtp: -6,
    },
    { name: "997 Hz sine", samples: sine(48000, 0.1, 997, -1), dbtp: -1 },
    { name: "single full-scale click", samples: Float32Array.from([0, 0, 0, 1, 0, 0, 0]), dbtp: 0 },
  ])("$name reads about $dbtp dBTP", ({ samples, dbtp }) => {
    expect(Math.abs(toDecibels(truePeak([samples])) - dbtp)).toBeLessThan(0.5);
  });

  it("finds the crest that the samples miss", () => {
    const samples = sine(48000, 0.1, 12000, -6, Math.PI / 4);
    const samplePeak = Math.max(...samples.map(Math.abs));
    expect(toDecibels(samplePeak)).toBeLessThan(-8.5);
    expect(toDecibels(truePeak([samples]))).toBeGreaterThan(-6.5);
  });

  it("is zero for silence", () => {
    expect(truePeak([new Float32Array(5000)])).toBe(0);
  });
});

describe("bucket peaks", () => {
  it.each([
    { name: "loud then silent", parts: [0.8, 0], count: 4, peaks: [0.8, 0.8, 0, 0] },
    { name: "silent then loud", parts: [0, 0.5], count: 4, peaks: [0, 0, 0.5, 0.5] },
    { name: "over full scale is capped", parts: [1.5], count: 2, peaks: [1, 1] },
  ])("$name", ({ parts, count, peaks }) => {
    const samples = join(...parts.map((value) => new Float32Array(100).fill(value)));
    expect(bucketPeaks([samples], count)).toEqual(peaks);
  });

  it("takes the louder channel and handles more buckets than samples", () => {
    const left = Float32Array.from([0.1, -0.9, 0.2]);
    const right = Float32Array.from([0.3, 0.1, -0.4]);
    expect(bucketPeaks([left, right], 3)).toEqual([0.3, 0.9, 0.4]);
    expect(bucketPeaks([left], 6)).toHaveLength(6);
    expect(bucketPeaks([], 6)).toEqual([]);
  });
});

it("analyses a tone into stored numbers", () => {
  const tone = sine(44100, 3, 997, -20);
  const result = analyseAudio([tone], 44100);
  expect(Math.abs(result.loudnessLufs! + 23)).toBeLessThan(0.1);
  expect(Math.abs(result.truePeakDbtp! + 20)).toBeLessThan(0.1);
  expect(result.peaks).toHaveLength(300);
  expect(analyseAudio([new Float32Array(44100)], 44100)).toMatchObject({
    loudnessLufs: null,
    truePeakDbtp: null,
  });
});
