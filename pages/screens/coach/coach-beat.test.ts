import { describe, expect, it } from "vitest";
import { beatFlash, ENDING_SECONDS, routineEnding, type EndingInput } from "./coach-beat";

describe("the flash on the gap's beeps", () => {
  it.each<[string, boolean, number, boolean, number | null]>([
    ["before the beeps", true, -1, true, null],
    ["on 3", true, 3, true, 3],
    ["on 2", true, 2, true, 2],
    ["on 1", true, 1, true, 1],
    ["switched off", true, 2, false, null],
    // A beat left over once the gap ended must not flash over the next routine.
    ["after the gap", false, 1, true, null],
    ["an out-of-range value", true, 4, true, null],
  ])("%s", (_, countdownActive, lastBeep, flashOn, expected) => {
    expect(beatFlash({ countdownActive, lastBeep, flashOn })).toBe(expected);
  });
});

describe("a routine's last seconds", () => {
  const playing: EndingInput = { isPlaying: true, countdownActive: false, length: 90, left: 30 };
  it.each<[string, Partial<EndingInput>, boolean]>([
    ["well before the end", {}, false],
    ["just before the mark", { left: ENDING_SECONDS + 1 }, false],
    ["at the mark", { left: ENDING_SECONDS }, true],
    ["in its last second", { left: 1 }, true],
    ["at its end", { left: 0 }, false],
    ["paused near the end", { left: 5, isPlaying: false }, false],
    ["of unknown length", { left: 5, length: 0 }, false],
    ["in a gap", { left: 5, countdownActive: true }, false],
  ])("%s", (_, over, expected) => {
    expect(routineEnding({ ...playing, ...over })).toBe(expected);
  });
});
