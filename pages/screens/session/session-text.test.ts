import { describe, expect, it } from "vitest";
import { progressText, sessionLine } from "./session-text";

describe("session line", () => {
  it.each([
    [1, 95, 0, "1 track • 1:35 total"],
    [0, 0, 0, "0 tracks • 0:00 total"],
    [2, 3725, 3, "2 tracks • 1h 2min total (3 hidden)"],
  ])("%i tracks, %i s, %i hidden", (count, total, hidden, line) => {
    expect(sessionLine(count, total, hidden)).toBe(line);
  });
});

describe("progress", () => {
  it.each([
    [0, 2, "0 of 2 completed"],
    [3, 5, "3 of 5 completed"],
    // A current track that is hidden stands nowhere among the active tracks.
    [-1, 4, "0 of 4 completed"],
  ])("position %i of %i", (index, count, text) => {
    expect(progressText(index, count)).toBe(text);
  });
});
