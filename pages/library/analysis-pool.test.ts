import { describe, expect, it } from "vitest";
import type { AudioAnalysis } from "./audio-meter";
import { measuringWorkers, poolMeasure } from "./analysis-browser";

const result = (lufs: number): AudioAnalysis => ({
  loudnessLufs: lufs,
  truePeakDbtp: -1,
  peaks: [0.5],
  silentStretches: [],
});

describe("how many tracks are measured at once", () => {
  it.each([
    [undefined, 1],
    [0, 1],
    [1, 1],
    [2, 1],
    [4, 3],
    [15, 8],
    [64, 8],
  ])("with %s cores, %i workers", (cores, workers) => {
    expect(measuringWorkers(cores)).toBe(workers);
  });
});

describe("the pool of measuring workers", () => {
  it("never gives one worker two tracks at once, and a failed track frees its worker", async () => {
    const busy = [false, false];
    const served: number[] = [];
    const finish: Array<() => void> = [];
    const measures = busy.map((_, index) => async (file: Blob) => {
      if (busy[index]) throw new Error("worker given two tracks");
      busy[index] = true;
      served.push(index);
      try {
        await new Promise<void>((resolve) => finish.push(resolve));
        if ((await file.text()) === "bad") throw new Error("undecodable");
        return result(-index);
      } finally {
        busy[index] = false;
      }
    });
    const measure = poolMeasure(measures);
    const files = ["bad", "b", "c", "d"].map((name) => new Blob([name]));
    const all = files.map((file) =>
      measure(file, 60).then(
        () => "ok",
        () => "failed",
      ),
    );
    for (let i = 0; i < files.length; i++) {
      while (finish.length === 0) await new Promise((resolve) => setTimeout(resolve, 0));
      finish.shift()!();
    }
    expect(await Promise.all(all)).toEqual(["failed", "ok", "ok", "ok"]);
    expect(served).toHaveLength(4);
    expect(new Set(served)).toEqual(new Set([0, 1]));
  });
});
