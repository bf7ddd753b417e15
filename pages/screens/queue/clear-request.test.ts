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
  it.each([
    ["queue", "resetQueue"],
    ["all", "clearEverything"],
  ] as const)("clears the %s at once when nothing runs", (what, operation) => {
    const ops = operations();
    clearOrAsk(what, { isPlaying: signal(false), sessionActive: signal(false) }, ops);
    expect(ops[operation]).toHaveBeenCalledOnce();
    expect(clearRequest.value).toBeNull();
  });

  it.each([
    [true, false],
    [false, true],
  ])("asks first (playing %s, session %s)", (playing, active) => {
    const ops = operations();
    clearOrAsk("all", { isPlaying: signal(playing), sessionActive: signal(active) }, ops);
    expect(clearRequest.value).toBe("all");
    expect(ops.clearEverything).not.toHaveBeenCalled();
    expect(ops.resetQueue).not.toHaveBeenCalled();
  });
});
