import { describe, expect, it } from "vitest";
import type { Track } from "../../library/track";
import { PLAYED_NUMBER_COLOUR, queueRows, type QueueRowsInput } from "./queue-rows";

const track = (id: string, durationSeconds = 65) => ({ id, title: id, durationSeconds }) as Track;
const [a, b, c, d] = ["A", "B", "C", "D"].map((id) => track(id));
const list = [a!, b!, c!, d!];

function input(over: Partial<QueueRowsInput> = {}): QueueRowsInput {
  return {
    queue: list,
    hidden: new Set(),
    current: c!,
    currentIndex: 2,
    played: new Set(),
    isPlaying: false,
    countdownActive: false,
    countdownRemaining: 0,
    currentRound: 1,
    rounds: 1,
    ...over,
  };
}

const statuses = (over: Partial<QueueRowsInput>) => queueRows(input(over)).map((r) => r.status);

describe("queue column rows", () => {
  it.each<[string, Partial<QueueRowsInput>, string[]]>([
    ["playing", { isPlaying: true }, ["Finished", "Finished", "Now Playing", ""]],
    [
      "in a gap",
      { countdownActive: true, countdownRemaining: 4 },
      ["Finished", "Finished", "Gap: 4s", ""],
    ],
    [
      "in a gap with its seconds hidden",
      { countdownActive: true, countdownRemaining: 4, countdownShown: false },
      ["Finished", "Finished", "Gap", ""],
    ],
    [
      "first of three rounds",
      { currentRound: 1, rounds: 3 },
      ["Round 1 of 3", "Round 1 of 3", "", ""],
    ],
    ["last of three rounds", { currentRound: 3, rounds: 3 }, ["Finished", "Finished", "", ""]],
    [
      "played wins over the round",
      { currentRound: 1, rounds: 3, played: new Set(["A", "D"]) },
      ["Finished", "Round 1 of 3", "", "Finished"],
    ],
    [
      "playing wins over played",
      { isPlaying: true, played: new Set(["C"]) },
      ["Finished", "Finished", "Now Playing", ""],
    ],
  ])("status lines %s", (_, over, expected) => {
    expect(statuses(over)).toEqual(expected);
  });

  it("numbers the visible tracks without gaps but keeps their queue positions", () => {
    const rows = queueRows(input({ hidden: new Set(["B"]) }));
    expect(rows.map((r) => [r.track.id, r.position + 1, r.queuePosition])).toEqual([
      ["A", 1, 0],
      ["C", 2, 2],
      ["D", 3, 3],
    ]);
    expect(rows.map((r) => r.numberColour)).toEqual(["#ff8a00", "#3080ff", "#c07eff"]);
  });

  it("greys the number of a played track and marks only the current one", () => {
    const rows = queueRows(input({ played: new Set(["A"]) }));
    expect(rows[0]!.numberColour).toBe(PLAYED_NUMBER_COLOUR);
    expect(rows.map((r) => r.current)).toEqual([false, false, true, false]);
  });
});

describe("a routine's row", () => {
  it("shows how long the routine plays once: 65 s trimmed to 5..65 at +20 % is 50 s", () => {
    const trimmed = { ...track("E"), startSeconds: 5, tempoPercent: 20 } as Track;
    const rows = queueRows(input({ queue: [...list, trimmed] }));
    expect(rows.map((row) => [row.length, row.status]).slice(3)).toEqual([
      ["1:05", ""],
      ["0:50", ""],
    ]);
  });
});
