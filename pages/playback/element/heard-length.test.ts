import { describe, expect, it } from "vitest";
import { createHeardLength } from "./heard-length";

describe("the length heard of a play", () => {
  // Each step: [wall-clock ms since the start, element position]; the last is the end.
  it.each<[string, Array<[number, number]>, number]>([
    [
      "an intact file: every step is heard",
      [
        [250, 0.25],
        [500, 0.5],
        [2000, 2],
        [2000, 2],
      ],
      2,
    ],
    [
      "a file cut at 1.75 s that ends at its header's 8 s",
      [
        [1750, 1.75],
        [1760, 8],
        [1760, 8],
      ],
      1.75,
    ],
    [
      "a busy page's late report is still heard",
      [
        [250, 0.25],
        [3250, 3.25],
        [4000, 4],
      ],
      4,
    ],
    [
      "a last step just short of the end",
      [
        [1900, 1.9],
        [1950, 2.4],
      ],
      2.4,
    ],
  ])("%s", (_name, steps, heard) => {
    let now = 0;
    const length = createHeardLength({ now: () => now });
    const end = steps.at(-1)!;
    for (const [at, position] of steps.slice(0, -1)) {
      now = at;
      length.moved(position);
    }
    now = end[0];
    expect(length.lengthAtEnd(end[1])).toBe(heard);
  });

  it("counts from where a seek landed", () => {
    let now = 0;
    const length = createHeardLength({ now: () => now });
    now = 1000;
    length.moved(1);
    length.restart(50);
    now = 2000;
    length.moved(51);
    expect(length.lengthAtEnd(51.2)).toBe(51.2);
  });
});
