import { describe, expect, it } from "vitest";
import { layoutFor } from "./viewport";

describe("layoutFor", () => {
  it.each([
    // width, height, wide, wideBar, barHeight, mainHeight
    [1023, 1200, false, true, 80, 1090],
    [1024, 1200, true, true, 80, 1100],
    [767, 1000, false, false, 100, 890],
    [768, 1000, false, true, 80, 890],
    [600, 400, false, false, 70, 330],
    [900, 600, false, true, 70, 530],
    [1280, 800, true, true, 70, 700],
    [800, 800, false, true, 80, 690],
  ])("%i × %i", (width, height, wide, wideBar, barHeight, mainHeight) => {
    expect(layoutFor({ width, height })).toEqual({
      wide,
      wideBar,
      barHeight,
      mainHeight,
    });
  });
});
