import { signal } from "@preact/signals-core";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { clearOrAsk, clearRequest } from "./clear-request";

beforeEach(() => {
  clearRequest.value = null;
});

const operations = () => ({
  resetQueue: vi.fn(async () => {}),
  clearEverything: vi.fn(async () => {}),
});

describe("clearing from the screens", () => {
  it("clears the queue at once when nothing runs", () => {
    const ops = operations();
    clearOrAsk("queue", { isPlaying: signal(false), sessionActive: signal(false) }, ops);
    expect(ops.resetQueue).toHaveBeenCalledOnce();
    expect(clearRequest.value).toBeNull();
  });

  it.each([
    [true, false],
    [false, true],
    // Every saved playlist and its audio is never one press away.
    [false, false],
  ])("asks before deleting everything (playing %s, session %s)", (playing, active) => {
    const ops = operations();
    clearOrAsk("all", { isPlaying: signal(playing), sessionActive: signal(active) }, ops);
    expect(clearRequest.value).toBe("all");
    expect(ops.clearEverything).not.toHaveBeenCalled();
    expect(ops.resetQueue).not.toHaveBeenCalled();
  });
});
