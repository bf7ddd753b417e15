import { describe, expect, it } from "vitest";
import {
  compactBarFilled,
  compactBarHeights,
  compactPlayhead,
  compactSeekTarget,
  volumeAt,
  wideBarFilled,
  wideBarHeights,
  wideSeekTarget,
  waveformHeights,
} from "./seek-strip";

describe("wide bars", () => {
  it("follow the track id's characters", () => {
    const heights = wideBarHeights("ab");
    // "a" = 97: s = 679 mod 100 = 79 → 83.2; i = 1 with "b" = 98: (686 + 13) mod 100 = 99 → 99.2
    expect(heights[0]).toBeCloseTo(83.2);
    expect(heights[1]).toBeCloseTo(99.2);
    expect(heights[2]).toBeCloseTo(20 + ((679 + 26) % 100) * 0.8);
    expect(heights).toHaveLength(80);
  });

  it("have a fixed idle pattern without a track", () => {
    const heights = wideBarHeights(null);
    expect(heights[0]).toBeCloseTo(15 + 31 * 0.4);
    expect(heights[79]).toBeCloseTo(15 + ((17 * 79 + 31) % 100) * 0.4);
  });

  it("an empty id counts its characters as 0", () => {
    expect(wideBarHeights("")[5]).toBeCloseTo(20 + 65 * 0.8);
  });

  it.each([
    [0, 0, true, false],
    [0, 0.1, true, true],
    [40, 50, true, false],
    [39, 50, true, true],
    [10, 100, false, false],
  ])("bar %i at %d%% (track %s) filled: %s", (i, progress, hasTrack, filled) => {
    expect(wideBarFilled(i, progress, hasTrack)).toBe(filled);
  });
});

describe("compact bars", () => {
  it("repeat the ten-step pattern", () => {
    const heights = compactBarHeights();
    expect(heights.slice(0, 10)).toEqual([40, 60, 80, 55, 70, 45, 85, 50, 65, 75]);
    expect(heights[49]).toBe(75);
  });

  it.each([
    [0, 0, true],
    [25, 50, true],
    [26, 50, false],
  ])("bar %i at %d%% filled: %s", (i, progress, filled) => {
    expect(compactBarFilled(i, progress)).toBe(filled);
  });

  it.each([
    [0, 8],
    [50, 54],
    [100, 100],
    [150, 100],
    [-20, 8],
  ])("playhead at %d%% stands at %d%%", (progress, at) => {
    expect(compactPlayhead(progress)).toBeCloseTo(at);
  });
});

describe("pointer positions", () => {
  const box = { left: 100, width: 200 };

  it.each([
    [100, 0],
    [200, 30],
    [50, 0],
    [400, 60],
  ])("wide strip at x=%d seeks to %d s of 60", (x, target) => {
    expect(wideSeekTarget(x, box, 60)).toBeCloseTo(target);
  });

  it("ignores a press while the duration is 0", () => {
    expect(wideSeekTarget(200, box, 0)).toBeNull();
    expect(compactSeekTarget(200, box, 0)).toBeNull();
  });

  it("compact strip is not clamped at the right", () => {
    expect(compactSeekTarget(200, box, 60)).toBeCloseTo(30);
  });

  it.each([
    [100, 0],
    [99, 0],
    [101, 1],
    [200, 50],
    [300, 100],
    [350, 100],
  ])("volume at x=%d is %d", (x, volume) => {
    expect(volumeAt(x, box)).toBe(volume);
  });
});

describe("measured waveform", () => {
  it.each([
    { name: "no peaks yet keeps the plain bars", peaks: undefined, count: 4, heights: null },
    { name: "an empty list keeps the plain bars", peaks: [], count: 4, heights: null },
    {
      name: "silent first half draws flat there, loud second half full",
      peaks: [0, 0, 0, 0, 0.5, 0.5, 0.5, 0.5],
      count: 4,
      heights: [6, 6, 100, 100],
    },
    {
      name: "a quiet track is scaled to its own loudest peak",
      peaks: [0.05, 0.025],
      count: 2,
      heights: [100, 53],
    },
    { name: "a silent track is all floor", peaks: [0, 0, 0], count: 3, heights: [6, 6, 6] },
    {
      name: "more bars than peaks repeat each peak",
      peaks: [1, 0],
      count: 4,
      heights: [100, 100, 6, 6],
    },
    {
      name: "fewer bars than peaks take each share's loudest",
      peaks: [0.2, 1, 0, 0.5, 0, 0],
      count: 3,
      heights: [100, 53, 6],
    },
  ])("$name", ({ peaks, count, heights }) => {
    expect(waveformHeights(peaks, count)).toEqual(heights);
  });
});
