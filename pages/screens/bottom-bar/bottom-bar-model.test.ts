import { describe, expect, it } from "vitest";
import { createSettingsStore } from "../../playback/settings";
import {
  NARROW_REPEAT_STEPPER,
  WIDE_REPEAT_STEPPER,
  barTime,
  sessionButton,
  stepGap,
  stepRepeats,
  wideRepeatText,
} from "./bottom-bar-model";

function store() {
  return { settings: createSettingsStore() };
}

describe("session button", () => {
  const idle = {
    countdownActive: false,
    countdownRemaining: 0,
    isPlaying: false,
    sessionActive: false,
  };
  it.each([
    [{ ...idle, countdownActive: true, countdownRemaining: 4 }, true, "GAP 4s", "countdown"],
    // The wide screen's big clock has the seconds: the button does not repeat them.
    [{ ...idle, countdownActive: true, countdownRemaining: 4 }, false, "GAP", "countdown"],
    [
      { ...idle, countdownActive: true, countdownRemaining: 4, countdownShown: false },
      true,
      "GAP",
      "countdown",
    ],
    [
      { ...idle, countdownActive: true, countdownRemaining: 4, countdownShown: false },
      false,
      "GAP",
      "countdown",
    ],
    [{ ...idle, isPlaying: true, sessionActive: true }, true, "Pause Session", "pause"],
    [{ ...idle, sessionActive: true }, false, "Resume Session", "start"],
    [idle, false, "Start Session", "start"],
  ])("%o (narrow %s) reads %s", (state, narrow, label, look) => {
    expect(sessionButton(state, narrow)).toEqual({ label, look });
  });
});

describe("session time", () => {
  it.each([
    { name: "before the session: the plan", active: false, left: null },
    { name: "while it runs: what is left, beside the plan", active: true, left: "5:10" },
  ])("$name", ({ active, left }) => {
    expect(barTime(active, 310.9, 410)).toEqual({ left, plan: "6:50" });
  });
});

describe("quick steppers", () => {
  it("gap stays within 0 to 120 and writes the settings too", () => {
    const { settings } = store();
    settings.setGap(120);
    stepGap(settings, 1);
    expect(settings.settings.value.gapSeconds).toBe(120);
    settings.setGap(0);
    stepGap(settings, -1);
    expect(settings.settings.value.gapSeconds).toBe(0);
    stepGap(settings, 1);
    expect(settings.settings.value.gapSeconds).toBe(5);
  });

  it("wide repeats reach 99; the narrow plus then sets 20 and minus lowers by one", () => {
    const { settings } = store();
    settings.setRepeats(98);
    stepRepeats(settings, WIDE_REPEAT_STEPPER, 1);
    stepRepeats(settings, WIDE_REPEAT_STEPPER, 1);
    expect(settings.settings.value.playlistRepeats).toBe(99);
    settings.setRepeats(45);
    stepRepeats(settings, NARROW_REPEAT_STEPPER, 1);
    expect(settings.settings.value.playlistRepeats).toBe(20);
    settings.setRepeats(45);
    stepRepeats(settings, NARROW_REPEAT_STEPPER, -1);
    expect(settings.settings.value.playlistRepeats).toBe(44);
    expect(settings.settings.value.playlistRepeats).toBe(44);
  });

  it.each([
    [1, "1x"],
    [2, "2x"],
    [99, "99x"],
  ])("wide repeat %i reads %s", (repeats, text) => {
    expect(wideRepeatText(repeats)).toBe(text);
  });
});
