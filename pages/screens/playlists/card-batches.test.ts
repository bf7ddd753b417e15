import { describe, expect, it } from "vitest";
import { nextDrawn } from "./card-batches";

describe("cards drawn a batch at a time", () => {
  it.each([
    ["none stored", 0, 0, 0],
    ["a first screen of a small library is all of it", 0, 7, 7],
    ["a season's first batch", 0, 100, 12],
    ["the next batch", 12, 100, 24],
    ["the last, smaller batch", 96, 100, 100],
    ["a card imported after all were drawn", 100, 101, 101],
    ["a deleted card leaves no gap to fill", 100, 99, 99],
  ])("%s", (_case, drawn, total, next) => {
    expect(nextDrawn(drawn, total)).toBe(next);
  });
});
