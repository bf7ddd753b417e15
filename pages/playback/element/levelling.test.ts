import { describe, expect, it } from "vitest";
import { levelGainDb, outputGain } from "./levelling";

describe("levelling gain", () => {
  it.each([
    { name: "a loud song comes down", lufs: -8, peak: -0.1, target: -16, on: true, gain: -8 },
    { name: "a quiet song goes up", lufs: -29, peak: -20, target: -16, on: true, gain: 13 },
    {
      name: "a boost is held below the peak ceiling",
      lufs: -24,
      peak: -4,
      target: -16,
      on: true,
      gain: 3,
    },
    { name: "just at the ceiling", lufs: -20, peak: -5, target: -16, on: true, gain: 4 },
    {
      name: "a cut is never limited by the peak",
      lufs: -10,
      peak: 2,
      target: -16,
      on: true,
      gain: -6,
    },
    { name: "the lowest target", lufs: -16, peak: -10, target: -23, on: true, gain: -7 },
    { name: "the highest target", lufs: -16, peak: -10, target: -9, on: true, gain: 7 },
    { name: "off plays at unity", lufs: -29, peak: -20, target: -16, on: false, gain: 0 },
    { name: "silence plays at unity", lufs: null, peak: null, target: -16, on: true, gain: 0 },
    { name: "no peak known: no ceiling", lufs: -20, peak: null, target: -16, on: true, gain: 4 },
  ])("$name: $gain dB", ({ lufs, peak, target, on, gain }) => {
    expect(levelGainDb({ loudnessLufs: lufs, truePeakDbtp: peak }, target, on)).toBeCloseTo(gain);
  });

  it("plays an unmeasured track at unity", () => {
    expect(levelGainDb(null, -16, true)).toBe(0);
  });
});

describe("output gain", () => {
  it.each([
    { name: "unity at full volume", volume: 100, muted: false, db: 0, element: 1, boost: 1 },
    {
      name: "a cut lowers the element",
      volume: 100,
      muted: false,
      db: -20,
      element: 0.1,
      boost: 1,
    },
    {
      name: "a boost under a low volume needs no graph",
      volume: 50,
      muted: false,
      db: 6,
      element: 0.998,
      boost: 1,
    },
    {
      name: "a boost over full scale goes after the element",
      volume: 80,
      muted: false,
      db: 12,
      element: 1,
      boost: 3.185,
    },
    {
      name: "mute silences whatever the gain",
      volume: 80,
      muted: true,
      db: 12,
      element: 0,
      boost: 1,
    },
    { name: "volume zero stays silent", volume: 0, muted: false, db: 20, element: 0, boost: 1 },
  ])("$name", ({ volume, muted, db, element, boost }) => {
    const out = outputGain(volume, muted, db);
    expect(out.elementVolume).toBeCloseTo(element, 3);
    expect(out.boost).toBeCloseTo(boost, 3);
  });
});
