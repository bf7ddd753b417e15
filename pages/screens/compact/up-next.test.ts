import { describe, expect, it } from "vitest";
import { makeTracks } from "../../testing/playback-fakes";
import { rowNumberColour, upNextRows, type UpNextInput } from "./up-next";

const tracks = makeTracks("abcd", 75);
const base: UpNextInput = {
  active: tracks,
  current: null,
  played: new Set(),
  isPlaying: false,
  countdownActive: false,
  countdownRemaining: 0,
};
const ids = (input: UpNextInput) => upNextRows(input).map((row) => row.track.id);

describe("compact Up Next", () => {
  it.each([
    ["no current track", null, "abcd"],
    ["the current track", tracks[2]!, "cdab"],
    ["a hidden current track", makeTracks("x")[0]!, "abcd"],
  ])("rotation with %s", (_, current, order) => {
    expect(ids({ ...base, current }).join("")).toBe(order);
  });

  it("numbers rows by their place in the active list", () => {
    const rows = upNextRows({ ...base, current: tracks[2]! });
    expect(rows.map((row) => row.position)).toEqual([2, 3, 0, 1]);
  });

  it.each([
    ["playing", { isPlaying: true }, "Now Playing"],
    ["in a gap", { countdownActive: true, countdownRemaining: 4 }, "Gap: 4s"],
    [
      "in a gap with its seconds hidden",
      { countdownActive: true, countdownRemaining: 4, countdownShown: false },
      "Gap",
    ],
    // The length is in the row's own box, once.
    ["paused", {}, ""],
  ])("the current row's status while %s", (_, state, status) => {
    const rows = upNextRows({ ...base, ...state, current: tracks[0]! });
    expect(rows[0]!.status).toBe(status);
  });

  it("marks played tracks Finished", () => {
    const rows = upNextRows({ ...base, played: new Set(["b"]) });
    expect(rows.map((row) => row.status)).toEqual(["", "Finished", "", ""]);
    expect(rows.map((row) => row.length)).toEqual(["1:15", "1:15", "1:15", "1:15"]);
    expect(rows[1]!.played).toBe(true);
  });

  it.each([
    [0, "#ff8a00"],
    [5, "#05df72"],
    [6, "#ff8a00"],
    [9, "#ff4fa3"],
  ])("row %i is coloured %s", (position, colour) => {
    expect(rowNumberColour(position)).toBe(colour);
  });
});
