import { describe, expect, it } from "vitest";
import { makeTracks } from "../../testing/playback-fakes";
import { cardSummary } from "./card-summary";

describe("card summary", () => {
  it.each([
    ["", "0 tracks", "0:00", 0, 0],
    ["a", "1 track", "1:30", 1, 0],
    ["ab", "2 tracks", "3:00", 2, 0],
    ["abcde", "5 tracks", "7:30", 2, 3],
  ])("tracks %j", (ids, count, total, shown, more) => {
    const summary = cardSummary(makeTracks(ids, 90));
    expect(summary).toMatchObject({ count, total, more });
    expect(summary.preview).toHaveLength(shown);
  });

  it("numbers the first two with their durations", () => {
    const tracks = makeTracks("abc", 61);
    expect(cardSummary(tracks).preview[1]).toEqual({
      number: "2.",
      title: expect.any(String),
      duration: "1:01",
      track: tracks[1],
    });
  });
});
