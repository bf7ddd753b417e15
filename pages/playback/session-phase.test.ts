// The phase the screens show, as the session moves from an empty queue to completion.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  hideTracks,
  makeTracks,
  setupPlayback,
  type PlaybackHarness,
} from "../testing/playback-fakes";

let h: PlaybackHarness;

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, "error").mockImplementation(() => {});
  h = setupPlayback();
});

afterEach(() => {
  h.dispose();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

function load(
  ids: string,
  options: {
    hidden?: string;
    gap?: number;
    backToBack?: boolean;
    rounds?: number;
  } = {},
) {
  h.store.setQueue(makeTracks(ids));
  hideTracks(h.store, options.hidden?.split("") ?? []);
  h.core.settings.setGap(options.gap ?? 10);
  h.core.settings.setBackToBack(options.backToBack ?? false);
  h.core.settings.setRepeats(options.rounds ?? 1);
}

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
