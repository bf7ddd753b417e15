import { describe, expect, it } from "vitest";
import type { Track } from "../../library/track";
import type { UpNext } from "../../playback/timing";
import {
  bigClockText,
  cardHeading,
  durationText,
  mainButtonFace,
  playStatus,
  type CardHeading,
} from "./now-playing-text";

describe("big clock", () => {
  it.each([
    [
      {
        countdownActive: true,
        countdownRemaining: 7,
        position: 40,
        isPlaying: false,
      },
      "7",
    ],
    // "Show Countdown Timer" off: the clock, never the seconds.
    [
      {
        countdownActive: true,
        countdownRemaining: 7,
        countdownShown: false,
        position: 65.9,
        isPlaying: false,
      },
      "01:05",
    ],
    [
      {
        countdownActive: false,
        countdownRemaining: 0,
        position: 65.9,
        isPlaying: false,
      },
      "01:05",
    ],
    [
      {
        countdownActive: false,
        countdownRemaining: 0,
        position: 0,
        isPlaying: true,
      },
      "00:00",
    ],
    [
      {
        countdownActive: false,
        countdownRemaining: 0,
        position: 0,
        isPlaying: false,
      },
      "00:00",
    ],
  ])("%o shows %s", (input, text) => {
    expect(bigClockText(input)).toBe(text);
  });
});

describe("status line", () => {
  const still = { isPlaying: false, countdownActive: false, countdownRemaining: 0 };
  it.each([
    [{ ...still, isPlaying: true, sessionActive: true, position: 5 }, "Playing"],
    [{ ...still, loading: true, sessionActive: false, position: 0 }, "Loading…"],
    [
      { ...still, countdownActive: true, countdownRemaining: 3, sessionActive: true, position: 0 },
      "Gap: 3s",
    ],
    [
      {
        ...still,
        countdownActive: true,
        countdownRemaining: 3,
        countdownShown: false,
        sessionActive: true,
        position: 0,
      },
      "Gap",
    ],
    // A paused session at a routine's very start is still paused, not stopped.
    [{ ...still, sessionActive: true, position: 0 }, "Paused"],
    [{ ...still, sessionActive: false, position: 42 }, "Paused"],
    // Loaded and never started, or a new session not yet begun.
    [{ ...still, sessionActive: false, position: 0 }, "Stopped"],
  ])("%o reads %s", (input, text) => {
    expect(playStatus(input)).toBe(text);
  });
});

describe("duration and main button", () => {
  it.each([
    [true, 125.7, "2:05"],
    [true, 0, "--:--"],
    [false, 125, "--:--"],
  ])("track %s, %d s: %s", (hasTrack, duration, text) => {
    expect(durationText(hasTrack, duration)).toBe(text);
  });

  it.each([
    [true, "pause"],
    [false, "play"],
  ])("playing %s: the %s face, never the gap's seconds", (isPlaying, kind) => {
    expect(mainButtonFace(isPlaying)).toEqual({ kind });
  });
});

describe("the wide card's heading", () => {
  const a = { id: "a", title: "Floor A", durationSeconds: 60 } as Track;
  const next = { title: "Beam B", position: "Track 1 of 2", round: "Round 2 of 2" };
  it.each<[string, Track | null, boolean, UpNext, CardHeading]>([
    ["a routine", a, false, next, { title: "Floor A", line: null }],
    [
      "a gap names what follows, with its place",
      a,
      true,
      next,
      { title: "Next: Beam B", line: "Gap · Track 1 of 2 · Round 2 of 2" },
    ],
    [
      "a gap in a session of one round",
      a,
      true,
      { ...next, round: null },
      { title: "Next: Beam B", line: "Gap · Track 1 of 2" },
    ],
    [
      "nothing current",
      null,
      true,
      next,
      { title: "No Track Selected", line: "Upload tracks to begin" },
    ],
  ])("%s", (_name, track, gap, upNext, heading) => {
    expect(cardHeading(track, gap, upNext)).toEqual(heading);
  });
});
