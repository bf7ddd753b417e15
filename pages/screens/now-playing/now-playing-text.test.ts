import { describe, expect, it } from "vitest";
import { bigClockText, durationText, mainButtonFace, playStatus } from "./now-playing-text";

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

  it("shows the countdown before the pause face", () => {
    expect(
      mainButtonFace({
        countdownActive: true,
        countdownRemaining: 2,
        isPlaying: true,
      }),
    ).toEqual({ kind: "countdown", seconds: 2 });
  });

  it("hides the seconds behind the play face when the countdown is not shown", () => {
    expect(
      mainButtonFace({
        countdownActive: true,
        countdownRemaining: 2,
        countdownShown: false,
        isPlaying: false,
      }),
    ).toEqual({ kind: "play" });
  });
});
