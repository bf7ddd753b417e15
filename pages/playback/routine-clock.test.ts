import { describe, expect, it } from "vitest";
import type { RoutineFields } from "../library/routine";
import { routineClock } from "./routine-clock";

const routine = (durationSeconds: number, fields: RoutineFields = {}) => ({
  durationSeconds,
  ...fields,
});

describe("the routine's own clock", () => {
  it.each([
    // A plain routine follows its file.
    { name: "plain, 30 s in", track: routine(90), position: 30, file: 90, clock: [30, 90, 60] },
    {
      name: "trimmed to start at 3.5 s: its first second reads 0",
      track: routine(90, { startSeconds: 3.5 }),
      position: 4,
      file: 90,
      clock: [0.5, 86.5, 86],
    },
    {
      name: "before its start point",
      track: routine(90, { startSeconds: 10 }),
      position: 2,
      file: 90,
      clock: [0, 80, 80],
    },
    {
      name: "trimmed at both ends, at -20 %: 40 s of file last 50 s",
      track: routine(60, { startSeconds: 5, endSeconds: 45, tempoPercent: -20 }),
      position: 25,
      file: 60,
      clock: [25, 50, 25],
    },
    {
      name: "past its end point it stands at its end",
      track: routine(60, { endSeconds: 30 }),
      position: 31,
      file: 60,
      clock: [30, 30, 0],
    },
    {
      name: "the element's length wins over the stored one",
      track: routine(98),
      position: 0,
      file: 101.2,
      clock: [0, 101.2, 101.2],
    },
    {
      name: "the stored length until the element reports one",
      track: routine(96, { tempoPercent: 20 }),
      position: 12,
      file: Number.NaN,
      clock: [10, 80, 70],
    },
  ])("$name", ({ track, position, file, clock }) => {
    const { elapsed, length, left } = routineClock(track, position, file);
    expect([elapsed, length, left].map((n) => Math.round(n * 100) / 100)).toEqual(clock);
  });

  it("is zero without a routine", () => {
    expect(routineClock(null, 12, 90)).toEqual({ elapsed: 0, length: 0, left: 0 });
  });
});
