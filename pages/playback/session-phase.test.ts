// The phase the screens show, as the session moves from an empty queue to completion.
import { describe, expect, it, vi } from "vitest";
import { playbackPerTest, loadQueue, type QueueOptions } from "../testing/playback-per-test";
import { type PlaybackHarness } from "../testing/playback-fakes";

let h: PlaybackHarness;

playbackPerTest(
  (made) => (h = made),
  () => h,
);

const load = (ids: string, options?: QueueOptions) => loadQueue(h, ids, options);

describe("phase", () => {
  it("follows the session from empty to complete", async () => {
    const phases = [h.state.phase.value];
    const note = () => phases.push(h.state.phase.value);
    load("AB", { gap: 5 });
    note();
    await h.engine.send({ type: "start" });
    note();
    void h.engine.send({ type: "pause" });
    note();
    await h.engine.send({ type: "start" });
    h.element.end();
    note();
    await vi.advanceTimersByTimeAsync(5000);
    note();
    h.element.end();
    note();
    expect(phases).toEqual(["empty", "ready", "playing", "paused", "gap", "playing", "complete"]);
  });
});
