import { describe, expect, it } from "vitest";
import { PLAIN_ROUTINE } from "../../library/routine";
import {
  entryText,
  readRoutineEntry,
  timeText,
  type EntryContext,
  type RoutineEntryField,
} from "./routine-entry-text";

// A 60 s track trimmed to 5-30 s, unless a row says otherwise.
const TRIMMED: EntryContext = {
  settings: { ...PLAIN_ROUTINE, startSeconds: 5, endSeconds: 30 },
  lengthSeconds: 60,
};
const UNTRIMMED: EntryContext = { settings: PLAIN_ROUTINE, lengthSeconds: 60 };
const UNKNOWN_LENGTH: EntryContext = { settings: PLAIN_ROUTINE, lengthSeconds: 0 };

const START = "Start: a time within the track, like 1:05 or 65";
const START_BEFORE_30 = "Start: at least 1 s before End (0:30.0)";
const START_BEFORE_60 = "Start: at least 1 s before End (1:00.0)";
const END = "End: a time within the track, up to 1:00.0";
const END_AFTER_5 = "End: at least 1 s after Start (0:05.0)";
const FADE = "Fade out: 0 to 10 s";
const TEMPO = "Tempo: \u221220 % to +20 %";
const GAIN = "Gain: \u221212 to +6 dB";

/** Texts no field takes as a number. */
const NOT_NUMBERS = ["", "   ", "abc", "NaN", "Infinity", "-Infinity", "1e999", "1e1", "5abc"];

type Row = [RoutineEntryField, string, number | string, EntryContext?];

const rows: Row[] = [
  ...NOT_NUMBERS.flatMap((text): Row[] => [
    ["startSeconds", text, START],
    ["endSeconds", text, END],
    ["fadeOutSeconds", text, FADE],
    ["tempoPercent", text, TEMPO],
    ["gainOffsetDb", text, GAIN],
  ]),
  // Digits far past any range are a number too large, never Infinity.
  ["tempoPercent", "9".repeat(400), TEMPO],

  ["startSeconds", "0", 0],
  ["startSeconds", "-0", 0],
  ["startSeconds", "-0.1", START],
  ["startSeconds", "29", 29],
  ["startSeconds", "29.1", START_BEFORE_30],
  ["startSeconds", "30", START_BEFORE_30],
  ["startSeconds", "59", 59, UNTRIMMED],
  ["startSeconds", "59.1", START_BEFORE_60, UNTRIMMED],
  ["startSeconds", "60.1", START, UNTRIMMED],
  ["startSeconds", "5,5", 5.5],
  ["startSeconds", "0:12", 12],
  ["startSeconds", " 0:12.5 ", 12.5],
  ["startSeconds", "0:12,5", 12.5],
  ["startSeconds", "0:7", START],
  ["startSeconds", "0:60", START],
  ["startSeconds", "-0:10", START],
  ["startSeconds", "1:2:03", START],
  ["startSeconds", "12.34", 12.3],
  ["startSeconds", "5000", 5000, UNKNOWN_LENGTH],

  ["endSeconds", "6", 6],
  ["endSeconds", "5.9", END_AFTER_5],
  ["endSeconds", "5", END_AFTER_5],
  ["endSeconds", "0", END_AFTER_5],
  ["endSeconds", "-0", END_AFTER_5],
  ["endSeconds", "-1", END],
  ["endSeconds", "60", 60],
  ["endSeconds", "1:00", 60],
  ["endSeconds", "60.1", END],
  ["endSeconds", "0:45,25", 45.3],
  ["endSeconds", "1", 1, UNTRIMMED],
  ["endSeconds", "0.9", "End: at least 1 s after Start (0:00.0)", UNTRIMMED],
  ["endSeconds", "", "End: a time within the track, like 1:05 or 65", UNKNOWN_LENGTH],

  ["fadeOutSeconds", "0", 0],
  ["fadeOutSeconds", "-0", 0],
  ["fadeOutSeconds", "-0.1", FADE],
  ["fadeOutSeconds", "10", 10],
  ["fadeOutSeconds", "10.1", FADE],
  ["fadeOutSeconds", "2,5", 2.5],
  ["fadeOutSeconds", "0:05", FADE],

  ["tempoPercent", "20", 20],
  ["tempoPercent", "+20", 20],
  ["tempoPercent", "20.1", TEMPO],
  ["tempoPercent", "-20", -20],
  ["tempoPercent", "\u221220", -20],
  ["tempoPercent", "-20.1", TEMPO],
  ["tempoPercent", "-0", 0],
  ["tempoPercent", "9,6", 10],
  ["tempoPercent", "1:05", TEMPO],

  ["gainOffsetDb", "6", 6],
  ["gainOffsetDb", "6.1", GAIN],
  ["gainOffsetDb", "-12", -12],
  ["gainOffsetDb", "-12.1", GAIN],
  ["gainOffsetDb", "-0", 0],
  ["gainOffsetDb", "1,3", 1.5],
  ["gainOffsetDb", ".5", 0.5],
];

describe("readRoutineEntry", () => {
  it.each(rows)("%s %j reads as %j", (field, text, expected, context = TRIMMED) => {
    const reading = readRoutineEntry(field, text, context);
    if (typeof expected === "string") {
      expect(reading).toEqual({ problem: expected });
    } else {
      expect(reading).toEqual({ value: expected });
      // A stored -0 would read back as a change from the plain routine.
      expect(Object.is((reading as { value: number }).value, -0)).toBe(false);
    }
  });
});

describe("timeText", () => {
  it.each([
    [0, "0:00"],
    [5, "0:05"],
    [59.9, "0:59.9"],
    // Tenths that round up to a whole minute carry over.
    [59.96, "1:00"],
    [65, "1:05"],
    [74, "1:14"],
    [12.5, "0:12.5"],
    [600, "10:00"],
    [4500.2, "75:00.2"],
    [-1, "0:00"],
  ])("%s s reads %s, and reads back as the same point", (seconds, text) => {
    expect(timeText(seconds)).toBe(text);
    const back = readRoutineEntry("startSeconds", text, UNKNOWN_LENGTH);
    expect(back).toEqual({ value: Math.round(Math.max(0, seconds) * 10) / 10 });
  });

  it.each<[RoutineEntryField, number, string]>([
    ["startSeconds", 74, "1:14"],
    ["endSeconds", 30.5, "0:30.5"],
    ["fadeOutSeconds", 2.5, "2.5"],
    ["tempoPercent", -10, "-10"],
    ["gainOffsetDb", 1.5, "1.5"],
  ])("the %s field shows %s as %s", (field, value, text) => {
    expect(entryText(field, value)).toBe(text);
  });
});
