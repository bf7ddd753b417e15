import { signal } from "@preact/signals-core";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { createClearRequests, type ClearRequests } from "./clear-request";

let clears: ClearRequests;

beforeEach(() => {
  clears = createClearRequests();
});

const operations = () => ({
  resetQueue: vi.fn(async () => {}),
  clearEverything: vi.fn(async () => {}),
});

describe("clearing from the screens", () => {
  it("clears the queue at once when nothing runs", () => {
    const ops = operations();
    clears.clearOrAsk("queue", { isPlaying: signal(false), sessionActive: signal(false) }, ops);
    expect(ops.resetQueue).toHaveBeenCalledOnce();
    expect(clears.clearRequest.value).toBeNull();
  });

  it.each([
    [true, false],
    [false, true],
    // Every saved playlist and its audio is never one press away.
    [false, false],
  ])("asks before deleting everything (playing %s, session %s)", (playing, active) => {
    const ops = operations();
    clears.clearOrAsk("all", { isPlaying: signal(playing), sessionActive: signal(active) }, ops);
    expect(clears.clearRequest.value).toBe("all");
    expect(ops.clearEverything).not.toHaveBeenCalled();
    expect(ops.resetQueue).not.toHaveBeenCalled();
  });
});
