import { describe, expect, it } from "vitest";
import { createAudioMeter } from "./audio-meter";
import { analyseAudio } from "./loudness";

const RATE = 8000;
/** 100 ms steps and 400 ms gating blocks at this rate. */
const STEP = RATE / 10;
const GATING_BLOCK = STEP * 4;

const tone = (seconds: number, dbfs: number, frequency = 997) =>
  Float32Array.from(
    { length: Math.round(RATE * seconds) },
    (_, n) => Math.pow(10, dbfs / 20) * Math.sin((2 * Math.PI * frequency * n) / RATE),
  );

/** A quiet tone with one loud second in it, straddling gating blocks. */
function toneWithBurst(): Float32Array {
  const samples = tone(6, -30);
  const burst = tone(1, -3, 1500);
  samples.set(burst, Math.round(2.37 * RATE));
  return samples;
}

const signals: Record<string, () => Float32Array[]> = {
  silence: () => [new Float32Array(RATE * 3)],
  "a mono tone": () => [tone(4, -20)],
  "a stereo tone with a loud burst on one side": () => [tone(6, -24), toneWithBurst()],
  "five channels, surround louder": () => [1, 2, 3, 4, 5].map((c) => tone(3, -10 - 3 * c)),
  "a track shorter than one gating block": () => [tone(0.3, -12)],
  "a track of fewer frames than waveform bars": () => [Float32Array.from([0, 0.5, -0.9, 0.2])],
};

/** Feeds the channels in blocks of the given sizes, repeated until the track ends. */
function measureInBlocks(channels: Float32Array[], sizes: number[]) {
  const frames = channels[0]!.length;
  const meter = createAudioMeter({ rate: RATE, channels: channels.length, frames });
  for (let at = 0, turn = 0; at < frames; turn++) {
    const size = sizes[turn % sizes.length]!;
    meter.feed(channels.map((samples) => samples.slice(at, at + size)));
    at += size;
  }
  return meter.finish();
}

const blockings: Array<[string, number[]]> = [
  ["one frame at a time", [1]],
  ["odd sizes", [7, 333, 1021]],
  ["one short of a 100 ms step", [STEP - 1]],
  ["one past a gating block", [GATING_BLOCK + 1]],
  ["empty blocks between others", [0, 1500, 0, 2999]],
  ["the whole track and more", [1 << 20]],
];

describe("measuring block by block", () => {
  const cases = Object.keys(signals).flatMap((signal) =>
    blockings.map(([blocking, sizes]) => ({ signal, blocking, sizes })),
  );

  it.each(cases)("$signal fed $blocking reads as the whole track", ({ signal, sizes }) => {
    const channels = signals[signal]!();
    const whole = analyseAudio(channels, RATE);
    const fed = measureInBlocks(channels, sizes);
    if (whole.loudnessLufs === null) expect(fed.loudnessLufs).toBeNull();
    else expect(fed.loudnessLufs).toBeCloseTo(whole.loudnessLufs, 6);
    if (whole.truePeakDbtp === null) expect(fed.truePeakDbtp).toBeNull();
    else expect(fed.truePeakDbtp).toBeCloseTo(whole.truePeakDbtp, 6);
    expect(fed.peaks).toEqual(whole.peaks);
  });

  it("hears the burst: louder, peaking higher and drawn where it is", () => {
    const quiet = analyseAudio([tone(6, -30)], RATE);
    const burst = measureInBlocks([toneWithBurst()], [1021]);
    expect(burst.loudnessLufs!).toBeGreaterThan(quiet.loudnessLufs! + 10);
    expect(burst.truePeakDbtp!).toBeCloseTo(-3, 0);
    // The burst spans 2.37 s to 3.37 s of 6 s: bars 119 to 168 of 300.
    const loudBars = burst.peaks.flatMap((peak, bar) => (peak > 0.5 ? [bar] : []));
    expect([loudBars[0], loudBars.at(-1)]).toEqual([118, 168]);
  });

  it("refuses a block that lacks a channel", () => {
    const meter = createAudioMeter({ rate: RATE, channels: 2, frames: 10 });
    expect(() => meter.feed([new Float32Array(10)])).toThrow();
  });
});
