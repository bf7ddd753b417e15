import { describe, expect, it } from "vitest";
import { createSilenceMeter, silentFrom, type SilentStretch } from "./silence-meter";

const RATE = 8000;
/** Pieces of [seconds, level] as one channel; level is a sine's amplitude, 0 for silence. */
function signal(parts: readonly (readonly [number, number])[]): Float32Array {
  const total = parts.reduce((sum, [seconds]) => sum + Math.round(seconds * RATE), 0);
  const out = new Float32Array(total);
  let at = 0;
  for (const [seconds, level] of parts) {
    const frames = Math.round(seconds * RATE);
    for (let n = 0; n < frames; n++) out[at + n] = level * Math.sin((2 * Math.PI * 440 * n) / RATE);
    at += frames;
  }
  return out;
}

function measure(samples: Float32Array, block = 1234): SilentStretch[] {
  const meter = createSilenceMeter(RATE);
  for (let at = 0; at < samples.length; at += block) meter.feed([samples.subarray(at, at + block)]);
  return meter.finish();
}

const db = (value: number) => 10 ** (value / 20);

describe("where a track is silent", () => {
  it.each([
    { name: "sound from the first sample", parts: [[3, 0.5]], stretches: [] },
    {
      name: "a 2.1 s lead-in",
      parts: [
        [2.1, 0],
        [3, 0.5],
      ],
      stretches: [[0, 2.1]],
    },
    {
      name: "a lead-in of one window",
      parts: [
        [0.01, 0],
        [1, 0.5],
      ],
      stretches: [[0, 0.01]],
    },
    // Hiss under the threshold is silence to a judge's ear; a quiet intro above it is music.
    {
      name: "hiss at -60 dBFS",
      parts: [
        [1.5, db(-60)],
        [1, 0.5],
      ],
      stretches: [[0, 1.5]],
    },
    {
      name: "a quiet intro at -40 dBFS",
      parts: [
        [1.5, db(-40)],
        [1, 0.5],
      ],
      stretches: [],
    },
    {
      name: "a pause inside the music",
      parts: [
        [1, 0.5],
        [0.5, 0],
        [1, 0.5],
      ],
      stretches: [[1, 1.5]],
    },
    {
      name: "a breath shorter than a tenth",
      parts: [
        [1, 0.5],
        [0.05, 0],
        [1, 0.5],
      ],
      stretches: [],
    },
    {
      name: "a silent ending",
      parts: [
        [1, 0.5],
        [2, 0],
      ],
      stretches: [[1, 3]],
    },
    { name: "silence throughout", parts: [[2, 0]], stretches: [[0, 2]] },
  ])("$name", ({ parts, stretches }) => {
    const found = measure(signal(parts as [number, number][]));
    expect(found).toHaveLength(stretches.length);
    found.forEach(([from, to], at) => {
      expect(from).toBeCloseTo(stretches[at]![0]!, 1);
      expect(to).toBeCloseTo(stretches[at]![1]!, 1);
    });
  });

  it("finds the same stretches whatever the block size", () => {
    const samples = signal([
      [0.73, 0],
      [1, 0.5],
      [0.4, 0],
      [1, 0.3],
    ]);
    expect(measure(samples, 1)).toEqual(measure(samples, 4096));
  });

  it("looks at every channel", () => {
    const meter = createSilenceMeter(RATE);
    meter.feed([
      signal([[2, 0]]),
      signal([
        [1, 0],
        [1, 0.5],
      ]),
    ]);
    expect(meter.finish()).toEqual([[0, 1]]);
  });
});

describe("silence from a start point", () => {
  const stretches: SilentStretch[] = [
    [0, 2.1],
    [30, 31.5],
  ];
  it.each([
    { from: 0, silent: 2.1 },
    { from: 1, silent: 1.1 },
    { from: 2.1, silent: 0 },
    { from: 10, silent: 0 },
    { from: 30.5, silent: 1 },
    { from: 31.5, silent: 0 },
  ])("from $from s: $silent s", ({ from, silent }) => {
    expect(silentFrom(stretches, from)).toBeCloseTo(silent, 6);
  });
});
