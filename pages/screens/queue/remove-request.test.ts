import { signal } from "@preact/signals-core";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { Track } from "../../library/track";
import { createClearRequests, type ClearRequests } from "./clear-request";
import { createRemovalRequests, removalText, type RemovalRequests } from "./remove-request";

const track = { id: "t1", title: 'Floor "final"' } as Track;
const state = (playing: boolean, active: boolean) => ({
  isPlaying: signal(playing),
  sessionActive: signal(active),
});

let removals: RemovalRequests;
let clears: ClearRequests;
beforeEach(() => {
  removals = createRemovalRequests();
  clears = createClearRequests();
});

describe("removing a track from the Coach View", () => {
  it.each([
    [false, false, false],
    [true, false, true],
    [false, true, true],
  ])("playing %s, session %s: asks %s", (playing, active, asks) => {
    const ops = { removeTrack: vi.fn() };
    removals.removeOrAsk(track, state(playing, active), ops);
    expect(removals.removalRequest.value).toBe(asks ? track : null);
    expect(ops.removeTrack).toHaveBeenCalledTimes(asks ? 0 : 1);
  });

  it("removes on confirmation only, closing the dialog before acting", () => {
    const ops = { removeTrack: vi.fn(() => expect(removals.removalRequest.value).toBeNull()) };
    removals.removalRequest.value = track;
    removals.dismissRemoval();
    expect(ops.removeTrack).not.toHaveBeenCalled();
    removals.removalRequest.value = track;
    removals.confirmRemoval(ops);
    expect(ops.removeTrack).toHaveBeenCalledWith(track);
  });

  it("names the track in its message", () => {
    expect(removalText(track)).toBe('Remove "Floor "final"" from the playlist?');
  });
});

describe("answering Clear Playlist?", () => {
  it.each([
    ["queue", "resetQueue"],
    ["all", "clearEverything"],
  ] as const)("Yes, Clear on a %s request runs %s after closing", async (what, operation) => {
    const ops = {
      resetQueue: vi.fn(async () => expect(clears.clearRequest.value).toBeNull()),
      clearEverything: vi.fn(async () => expect(clears.clearRequest.value).toBeNull()),
    };
    clears.clearRequest.value = what;
    await clears.confirmClear(ops);
    expect(ops[operation]).toHaveBeenCalledOnce();
    expect(ops.resetQueue.mock.calls.length + ops.clearEverything.mock.calls.length).toBe(1);
  });

  it("Cancel clears nothing", () => {
    clears.clearRequest.value = "all";
    clears.dismissClear();
    expect(clears.clearRequest.value).toBeNull();
  });
});
