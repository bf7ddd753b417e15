import { describe, expect, it, vi } from "vitest";
import { afterFirstFrame } from "./after-first-frame";

/** Frames drawn by hand: each draw runs the callbacks asked for before it. */
function frames() {
  let waiting = new Map<number, () => void>();
  let next = 1;
  return {
    requestAnimationFrame(run: () => void) {
      waiting.set(next, run);
      return next++;
    },
    cancelAnimationFrame(handle: number) {
      waiting.delete(handle);
    },
    draw() {
      const due = waiting;
      waiting = new Map();
      for (const run of due.values()) run();
    },
  };
}

describe("work after the first frame", () => {
  it("runs once a frame has been drawn, not before it", () => {
    const host = frames();
    const run = vi.fn();
    afterFirstFrame(host, run);
    host.draw();
    expect(run).not.toHaveBeenCalled();
    host.draw();
    expect(run).toHaveBeenCalledTimes(1);
  });

  it.each([0, 1])("cancelled after %i frames, it never runs", (drawn) => {
    const host = frames();
    const run = vi.fn();
    const cancel = afterFirstFrame(host, run);
    for (let i = 0; i < drawn; i++) host.draw();
    cancel();
    host.draw();
    host.draw();
    expect(run).not.toHaveBeenCalled();
  });
});
