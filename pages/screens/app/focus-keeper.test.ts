import { describe, expect, it } from "vitest";
import { cycleIndex } from "./focus-keeper";

describe("where Tab goes at the ends", () => {
  it.each<[number, number, boolean, number | null]>([
    // The last control comes round to the first, and back.
    [5, 4, false, 0],
    [5, 0, true, 4],
    // In between, the web view's own order.
    [5, 2, false, null],
    [5, 2, true, null],
    [5, 0, false, null],
    [5, 4, true, null],
    // Focus outside the open dialog (or on nothing) comes into it.
    [5, -1, false, 0],
    [5, -1, true, 4],
    [1, 0, false, 0],
    [0, -1, false, null],
  ])("%i controls, at %i, backwards %s → %s", (count, current, backwards, target) => {
    expect(cycleIndex(count, current, backwards)).toBe(target);
  });
});
