import { describe, expect, it } from "vitest";
import {
  PLAIN_ROUTINE,
  routineFields,
  routineLength,
  routinePlayed,
  routineRecord,
  routineSettings,
  type RoutineFields,
} from "./routine";

describe("routineSettings", () => {
  it.each<[string, RoutineFields, number | undefined, Partial<typeof PLAIN_ROUTINE>]>([
    ["an old record without fields plays as it is", {}, 60, {}],
    [
      "a trim inside the file is kept",
      { startSeconds: 2, endSeconds: 5 },
      10,
      { startSeconds: 2, endSeconds: 5 },
    ],
    ["a negative start reads as 0", { startSeconds: -3 }, 10, {}],
    ["an end past the file is no cut", { endSeconds: 12 }, 10, {}],
    ["an end at the file's end is no cut", { endSeconds: 10 }, 10, {}],
    [
      "a start that leaves under a second moves back",
      { startSeconds: 4.5, endSeconds: 5 },
      10,
      { startSeconds: 4, endSeconds: 5 },
    ],
    [
      "a start at the very end keeps the last second",
      { startSeconds: 10 },
      10,
      { startSeconds: 9 },
    ],
    ["an end before a second reads as one second", { endSeconds: 0.2 }, 10, { endSeconds: 1 }],
    [
      "times round to tenths",
      { startSeconds: 1.234, endSeconds: 7.891 },
      10,
      { startSeconds: 1.2, endSeconds: 7.9 },
    ],
    ["the fade stops at 10 s", { fadeOutSeconds: 12 }, 60, { fadeOutSeconds: 10 }],
    ["a negative fade reads as none", { fadeOutSeconds: -1 }, 60, {}],
    ["tempo at +20 % is kept", { tempoPercent: 20 }, 60, { tempoPercent: 20 }],
    ["tempo above +20 % stops there", { tempoPercent: 21 }, 60, { tempoPercent: 20 }],
    ["tempo below -20 % stops there", { tempoPercent: -35 }, 60, { tempoPercent: -20 }],
    ["tempo rounds to whole percent", { tempoPercent: 9.6 }, 60, { tempoPercent: 10 }],
    ["gain stops at +6 dB", { gainOffsetDb: 6.5 }, 60, { gainOffsetDb: 6 }],
    ["gain stops at -12 dB", { gainOffsetDb: -13 }, 60, { gainOffsetDb: -12 }],
    ["gain rounds to half decibels", { gainOffsetDb: 1.3 }, 60, { gainOffsetDb: 1.5 }],
    [
      "a damaged value reads as the default",
      { startSeconds: Number.NaN, tempoPercent: "fast" as unknown as number },
      60,
      {},
    ],
    [
      "without a known length the start and end stand",
      { startSeconds: 30, endSeconds: 95 },
      undefined,
      { startSeconds: 30, endSeconds: 95 },
    ],
  ])("%s", (_case, fields, length, expected) => {
    expect(routineSettings(fields, length)).toEqual({ ...PLAIN_ROUTINE, ...expected });
  });
});

describe("routineRecord", () => {
  it("stores nothing for a plain routine, so plain records keep their old shape", () => {
    expect(routineRecord(PLAIN_ROUTINE)).toEqual({});
  });

  it("stores every changed field and reads back the same", () => {
    const fields = {
      startSeconds: 2,
      endSeconds: 5,
      fadeOutSeconds: 1.5,
      tempoPercent: -10,
      gainOffsetDb: 3,
    };
    expect(routineFields(fields)).toEqual(fields);
  });
});

describe("routineLength and routinePlayed", () => {
  const track = (fields: RoutineFields, durationSeconds = 10) => ({ ...fields, durationSeconds });
  it.each([
    ["a plain track is its own length", track({}), 10, 4, 4],
    [
      "a trim of 2 to 5 lasts 3 s and counts from its start",
      track({ startSeconds: 2, endSeconds: 5 }),
      3,
      3.5,
      1.5,
    ],
    [
      "before the start point nothing is heard yet",
      track({ startSeconds: 2, endSeconds: 5 }),
      3,
      1,
      0,
    ],
    ["past the end point the routine is whole", track({ startSeconds: 2, endSeconds: 5 }), 3, 7, 3],
    ["+25 % is clamped to +20 %: 12 s in 10 s", track({ tempoPercent: 25 }, 12), 10, 6, 5],
    ["-20 % plays 8 s in 10 s", track({ tempoPercent: -20 }, 8), 10, 4, 5],
    [
      "trim and tempo together",
      track({ startSeconds: 10, endSeconds: 40, tempoPercent: 20 }, 60),
      25,
      22,
      10,
    ],
    ["an unknown length counts as none", track({ startSeconds: 2 }, Number.NaN), 0, Number.NaN, 0],
  ])("%s", (_case, t, length, position, played) => {
    expect(routineLength(t)).toBeCloseTo(length, 6);
    expect(routinePlayed(t, position)).toBeCloseTo(played, 6);
  });
});
