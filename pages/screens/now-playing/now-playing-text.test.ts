import { describe, expect, it } from "vitest";
import { bigClockText, compactStatus, durationText, mainButtonFace } from "./now-playing-text";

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

describe("compact status", () => {
  it.each([
    [{ isPlaying: true, countdownActive: false, countdownRemaining: 0 }, "Playing"],
    [{ isPlaying: true, loading: true, countdownActive: false, countdownRemaining: 0 }, "Loading…"],
    [{ isPlaying: false, countdownActive: true, countdownRemaining: 3 }, "Gap: 3s"],
    [
      { isPlaying: false, countdownActive: true, countdownRemaining: 3, countdownShown: false },
      "Gap",
    ],
    [{ isPlaying: false, countdownActive: false, countdownRemaining: 0 }, "Paused"],
  ])("%o reads %s", (input, text) => {
    expect(compactStatus(input)).toBe(text);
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
