import { describe, expect, it } from "vitest";
import { sliderKey } from "./slider-keys";

const seek = { min: 0, max: 90, step: 5 };

describe("slider keys", () => {
  it.each<[string, number, number | null]>([
    ["ArrowRight", 40, 45],
    ["ArrowUp", 40, 45],
    ["ArrowLeft", 40, 35],
    ["ArrowDown", 40, 35],
    ["Home", 40, 0],
    // At either end the value stays inside the range.
    ["ArrowRight", 88, 90],
    ["ArrowLeft", 3, 0],
    ["ArrowLeft", 0, 0],
    // End would finish the routine without the skip's question: not a slider key.
    ["End", 40, null],
    ["PageDown", 40, null],
    [" ", 40, null],
  ])("%s from %i → %s", (key, value, expected) => {
    expect(sliderKey(key, value, seek)).toBe(expected);
  });
});
