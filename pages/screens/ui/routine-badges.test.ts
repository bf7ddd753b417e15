import { describe, expect, it } from "vitest";
import type { RoutineFields } from "../../library/routine";
import { routineBadges } from "./routine-badges";

describe("routineBadges", () => {
  it.each<[string, RoutineFields, string[]]>([
    ["a routine played as it comes", {}, []],
    ["zero values", { startSeconds: 0, tempoPercent: 0, gainOffsetDb: 0 }, []],
    ["a fade alone (not a change of the music itself)", { fadeOutSeconds: 3 }, []],
    ["a start point", { startSeconds: 5 }, ["trim 0:05–end Trimmed: plays from 0:05 to the end"]],
    [
      "start and end, in tenths",
      { startSeconds: 3.5, endSeconds: 74 },
      ["trim 0:03.5–1:14 Trimmed: plays from 0:03.5 to 1:14"],
    ],
    // An end at the file's end is no trim at all.
    ["an end at the track's end", { endSeconds: 90 }, []],
    ["a faster tempo", { tempoPercent: 10 }, ["tempo 110% Tempo 110%"]],
    ["a slower tempo", { tempoPercent: -15 }, ["tempo 85% Tempo 85%"]],
    ["a louder routine", { gainOffsetDb: 3 }, ["gain +3 dB Gain +3 dB"]],
    ["a softer routine", { gainOffsetDb: -1.5 }, ["gain \u22121.5 dB Gain \u22121.5 dB"]],
    [
      "all three, in this order",
      { gainOffsetDb: 6, tempoPercent: -20, endSeconds: 60 },
      [
        "trim 0:00–1:00 Trimmed: plays from 0:00 to 1:00",
        "tempo 80% Tempo 80%",
        "gain +6 dB Gain +6 dB",
      ],
    ],
    // Damaged values read as the defaults, so they show nothing.
    ["damaged values", { tempoPercent: Number.NaN, gainOffsetDb: Infinity }, []],
  ])("%s", (_case, fields, expected) => {
    const badges = routineBadges({ durationSeconds: 90, ...fields });
    expect(badges.map((b) => `${b.kind} ${b.text} ${b.label}`)).toEqual(expected);
  });
});
