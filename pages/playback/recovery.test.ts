// A session goes on by itself when a track will not start, fails half-way or stops moving.
import { afterEach, describe, expect, it, vi } from "vitest";
import { RETRY_DELAYS_MS } from "./element/play-watch";
import { makeTracks, setupPlayback, type PlaybackHarness } from "../testing/playback-fakes";

let h: PlaybackHarness;

afterEach(() => {
  h.dispose();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

const RETRIES_MS = RETRY_DELAYS_MS.reduce((sum, ms) => sum + ms, 0);
const played = () => h.element.playedSources().map((src) => src.replace("blob:rivo/", ""));

function start(ids: string, options: { gap?: number; backToBack?: boolean; rounds?: number } = {}) {
  vi.useFakeTimers();
  vi.spyOn(console, "error").mockImplementation(() => {});
  h = setupPlayback({ stallAfterMs: 3000 });
  h.store.setQueue(makeTracks(ids));
  h.core.settings.setGap(options.gap ?? 2);
  h.core.settings.setBackToBack(options.backToBack ?? false);
  h.core.settings.setRepeats(options.rounds ?? 1);
  return h.engine.send({ type: "start" });
}

/** Lets the current play run to its end, then waits out the gap. */
async function endPlay() {
  h.element.end();
  await vi.advanceTimersByTimeAsync(h.state.gapSeconds.value * 1000);
}

describe("a start that is refused", () => {
  it("is tried again and plays, with no notice", async () => {
    await start("AB");
    h.element.answer = "refuse";
    h.element.end();
    await vi.advanceTimersByTimeAsync(2000);
    expect(h.state.isPlaying.value).toBe(false);
    h.element.answer = "accept";
    await vi.advanceTimersByTimeAsync(RETRY_DELAYS_MS[0]);
    expect([played(), h.state.isPlaying.value, h.state.skippedTrack.value]).toEqual([
      ["A", "B"],
      true,
      null,
    ]);
  });

  it("the session's very first start, refused and then taken on a retry, runs the session", async () => {
    vi.useFakeTimers();
    vi.spyOn(console, "error").mockImplementation(() => {});
    h = setupPlayback({ stallAfterMs: 3000 });
    h.store.setQueue(makeTracks("AB"));
    h.core.settings.setGap(2);
    h.element.answer = "refuse";
    await h.engine.send({ type: "start" });
    expect(h.state.sessionActive.value).toBe(false);
    h.element.answer = "accept";
    await vi.advanceTimersByTimeAsync(RETRY_DELAYS_MS[0]);
    expect([h.state.isPlaying.value, h.state.sessionActive.value]).toEqual([true, true]);
    // Its end moves the session on, as any play's does.
    await endPlay();
    expect(played()).toEqual(["A", "B"]);
  });

  it("is skipped after a couple of tries; the gap and the next track follow", async () => {
    await start("ABC");
    h.element.brokenSources.add("blob:rivo/B");
    h.element.brokenSources.add("blob:rivo/fresh-B.mp3");
    await endPlay();
    await vi.advanceTimersByTimeAsync(RETRIES_MS);
    expect(h.state.skippedTrack.value?.id).toBe("B");
    expect(h.state.countdownActive.value).toBe(true);
    await vi.advanceTimersByTimeAsync(2000);
    expect([played(), h.store.currentTrack.value?.id, h.state.isPlaying.value]).toEqual([
      ["A", "C"],
      "C",
      true,
    ]);
    await endPlay();
    expect(h.state.sessionComplete.value).toBe(true);
    void h.engine.send({ type: "dismissSkipped" });
    expect(h.state.skippedTrack.value).toBeNull();
  });

  it("reads the file through a URL of its own on the last try", async () => {
    await start("AB");
    h.element.brokenSources.add("blob:rivo/B");
    await endPlay();
    await vi.advanceTimersByTimeAsync(RETRIES_MS);
    expect(played()).toEqual(["A", "fresh-B.mp3"]);
    expect(h.state.skippedTrack.value).toBeNull();
    // Paused and resumed, it goes on from its own URL where it stood, not from the start.
    h.element.currentTime = 12;
    void h.engine.send({ type: "pause" });
    await h.engine.send({ type: "start" });
    expect([played(), h.element.currentTime]).toEqual([["A", "fresh-B.mp3", "fresh-B.mp3"], 12]);
  });

  it("skips both plays of a back-to-back pair, and completes after the last track", async () => {
    await start("AB", { backToBack: true });
    h.element.brokenSources.add("blob:rivo/A");
    h.element.brokenSources.add("blob:rivo/fresh-A.mp3");
    await endPlay();
    await vi.advanceTimersByTimeAsync(RETRIES_MS);
    await vi.advanceTimersByTimeAsync(2000);
    expect(played()).toEqual(["A", "B"]);
    h.element.brokenSources.add("blob:rivo/B");
    h.element.brokenSources.add("blob:rivo/fresh-B.mp3");
    await endPlay();
    await vi.advanceTimersByTimeAsync(RETRIES_MS);
    expect([h.state.sessionComplete.value, h.state.skippedTrack.value?.id]).toEqual([true, "B"]);
  });
});

describe("a play that stops on its way", () => {
  it("whose clock stands still is reloaded where it stood", async () => {
    await start("AB");
    h.element.currentTime = 42;
    await vi.advanceTimersByTimeAsync(1000);
    // The element says it plays, but its clock never moves again.
    await vi.advanceTimersByTimeAsync(4000 + RETRY_DELAYS_MS[0]);
    expect([played(), h.element.currentTime, h.state.isPlaying.value]).toEqual([
      ["A", "A"],
      42,
      true,
    ]);
  });

  it("with a decoding error is reloaded and goes on", async () => {
    await start("AB");
    h.element.emit("error");
    expect(h.state.isPlaying.value).toBe(false);
    await vi.advanceTimersByTimeAsync(RETRY_DELAYS_MS[0]);
    expect([played(), h.state.isPlaying.value]).toEqual([["A", "A"], true]);
  });

  it("is left alone once the coach pauses it", async () => {
    await start("AB");
    void h.engine.send({ type: "pause" });
    await vi.advanceTimersByTimeAsync(30_000);
    expect([played(), h.state.isPlaying.value]).toEqual([["A"], false]);
  });

  it("moving on its clock is left alone", async () => {
    await start("AB");
    for (let second = 1; second <= 20; second++) {
      h.element.currentTime = second;
      await vi.advanceTimersByTimeAsync(1000);
    }
    expect(played()).toEqual(["A"]);
  });
});
