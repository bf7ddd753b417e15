// The coach's session choices: waiting for the coach after each play, and the countdown before a
// routine, through the real engine over the fake element and audio context.
import { pressSpace } from "./inputs/space-key";
import { effect } from "@preact/signals-core";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { makeTracks, setupPlayback, type PlaybackHarness } from "../testing/playback-fakes";
import type { PlayerSettings } from "./settings";

let h: PlaybackHarness;

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, "error").mockImplementation(() => {});
});

afterEach(() => {
  h.dispose();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

function start(
  ids: string,
  settings: Partial<PlayerSettings>,
  live: { gap?: number; backToBack?: boolean; rounds?: number } = {},
) {
  h = setupPlayback({ settings });
  h.store.setQueue(makeTracks(ids));
  h.core.settings.setGap(live.gap ?? 10);
  h.core.settings.setBackToBack(live.backToBack ?? false);
  h.core.settings.setRepeats(live.rounds ?? 1);
}

const played = () => h.element.playedSources().map((src) => src.replace("blob:rivo/", ""));
const loaded = () => h.element.src.replace("blob:rivo/", "");

/** Counts every countdown that begins, with its first shown value. */
function watchCountdowns(): { lengths: number[]; stop(): void } {
  const lengths: number[] = [];
  const stop = effect(() => {
    if (h.state.countdownActive.value) lengths.push(h.state.countdownRemaining.peek());
  });
  return { lengths, stop };
}

describe("without autoplay the session waits for the coach after each play", () => {
  it.each([
    { name: "the next track", ids: "ABC", ends: 1, ready: "B", round: 1, plays: "AB" },
    { name: "two plays in", ids: "ABC", ends: 2, ready: "C", round: 1, plays: "ABC" },
    {
      name: "the pair's second play, from its start",
      ids: "AB",
      backToBack: true,
      ends: 1,
      ready: "A",
      round: 1,
      plays: "AA",
    },
    { name: "a new round", ids: "AB", rounds: 2, ends: 2, ready: "A", round: 2, plays: "ABA" },
  ])("$name", async (row) => {
    start(
      row.ids,
      { autoplayNext: false },
      { gap: 5, backToBack: row.backToBack, rounds: row.rounds },
    );
    const countdowns = watchCountdowns();
    await h.engine.send({ type: "start" });
    for (let end = 0; end < row.ends; end++) {
      h.element.end();
      // Long past any gap: nothing may start by itself.
      await vi.advanceTimersByTimeAsync(60_000);
      if (end < row.ends - 1) await h.engine.send({ type: "start" });
    }
    countdowns.stop();
    expect(countdowns.lengths).toEqual([]);
    expect(h.tones()).toHaveLength(0);
    expect(played().join("")).toBe(row.plays.slice(0, -1));
    // Ready and named: current, loaded, at its start, paused, the session still running.
    expect(h.store.currentTrack.value?.id).toBe(row.ready);
    expect(loaded()).toBe(row.ready);
    expect(h.element.currentTime).toBe(0);
    expect(h.state.isPlaying.value).toBe(false);
    expect(h.state.sessionActive.value).toBe(true);
    expect(h.state.phase.value).toBe("paused");
    expect(h.state.currentRound.value).toBe(row.round);
    await h.engine.send({ type: "start" });
    expect(played().join("")).toBe(row.plays);
    expect(h.state.isPlaying.value).toBe(true);
  });

  it("still completes the session after its last play", async () => {
    start("AB", { autoplayNext: false }, { gap: 5 });
    await h.engine.send({ type: "start" });
    h.element.end();
    await h.engine.send({ type: "start" });
    h.element.end();
    expect(h.state.sessionComplete.value).toBe(true);
    expect([...h.state.playedTrackIds.value].sort().join("")).toBe("AB");
  });

  it("follows the switch as it stands when a play ends", async () => {
    start("ABC", {}, { gap: 2 });
    await h.engine.send({ type: "start" });
    h.core.settings.toggleSetting("autoplayNext");
    h.element.end();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(played().join("")).toBe("A");
    h.core.settings.toggleSetting("autoplayNext");
    await h.engine.send({ type: "start" });
    h.element.end();
    await vi.advanceTimersByTimeAsync(2_000);
    expect(played().join("")).toBe("ABC");
  });
});

describe("the countdown before a routine", () => {
  it.each([
    { seconds: 0, beeps: [] },
    { seconds: 1, beeps: [1100] },
    { seconds: 2, beeps: [880, 1100] },
    { seconds: 3, beeps: [660, 880, 1100] },
    { seconds: 15, beeps: [660, 880, 1100] },
  ])("$seconds s before the session's first play", async ({ seconds, beeps }) => {
    start("AB", { countdownSeconds: seconds }, { gap: 10 });
    await h.engine.send({ type: "start" });
    if (seconds > 0) {
      expect(h.state.countdownActive.value).toBe(true);
      expect(h.state.countdownRemaining.value).toBe(seconds);
      expect(h.state.sessionActive.value).toBe(true);
      // The first track is already the one named, and nothing plays yet.
      expect(h.store.currentTrack.value?.id).toBe("A");
      expect(h.core.timing.upNext.value).toEqual({
        title: "Title A",
        position: "Track 1 of 2",
        round: null,
      });
      await vi.advanceTimersByTimeAsync(seconds * 1000 - 10);
      expect(played()).toEqual([]);
    }
    await vi.advanceTimersByTimeAsync(20);
    expect(played()).toEqual(["A"]);
    expect(h.state.countdownActive.value).toBe(false);
    expect(h.tones().map((tone) => tone.frequency)).toEqual(beeps);
  });

  it.each([
    // The gap leading into a new round lasts at least the countdown before a routine.
    { gap: 0, seconds: 3, length: 3 },
    { gap: 5, seconds: 3, length: 5 },
    { gap: 2, seconds: 4, length: 4 },
    { gap: 5, seconds: 0, length: 5 },
  ])("gap $gap, countdown $seconds: the new round waits $length s", async (row) => {
    start("AB", { countdownSeconds: row.seconds }, { gap: row.gap, rounds: 2 });
    await h.engine.send({ type: "start" });
    await vi.advanceTimersByTimeAsync(row.seconds * 1000);
    h.element.end();
    await vi.advanceTimersByTimeAsync(row.gap * 1000);
    const countdowns = watchCountdowns();
    h.element.end();
    await vi.advanceTimersByTimeAsync(row.length * 1000 - 10);
    expect(played().join("")).toBe("AB");
    await vi.advanceTimersByTimeAsync(20);
    countdowns.stop();
    expect(played().join("")).toBe("ABA");
    expect(countdowns.lengths).toEqual(row.length > 0 ? [row.length] : []);
  });

  it("does not come back on a resume within the session", async () => {
    start("AB", { countdownSeconds: 3 });
    await h.engine.send({ type: "start" });
    await vi.advanceTimersByTimeAsync(3000);
    void h.engine.send({ type: "pause" });
    await h.engine.send({ type: "start" });
    expect(h.state.countdownActive.value).toBe(false);
    expect(played()).toEqual(["A", "A"]);
  });

  it("a press during it starts the routine at once, and only once", async () => {
    start("AB", { countdownSeconds: 5 });
    await h.engine.send({ type: "start" });
    await vi.advanceTimersByTimeAsync(1000);
    await h.engine.send({ type: "start" });
    expect(played()).toEqual(["A"]);
    expect(h.state.countdownActive.value).toBe(false);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(played()).toEqual(["A"]);
  });

  it("runs when the coach starts a waiting round, not a waiting track", async () => {
    start("AB", { countdownSeconds: 2, autoplayNext: false }, { gap: 5, rounds: 2 });
    await h.engine.send({ type: "start" });
    await vi.advanceTimersByTimeAsync(2000);
    h.element.end();
    await h.engine.send({ type: "start" });
    expect(played().join("")).toBe("AB");
    h.element.end();
    await h.engine.send({ type: "start" });
    expect(h.state.countdownRemaining.value).toBe(2);
    expect(played().join("")).toBe("AB");
    await vi.advanceTimersByTimeAsync(2000);
    expect(played().join("")).toBe("ABA");
  });

  it("is not owed once the waiting round's track was played another way", async () => {
    start("AB", { countdownSeconds: 2, autoplayNext: false }, { gap: 5, rounds: 2 });
    await h.engine.send({ type: "start" });
    await vi.advanceTimersByTimeAsync(2000);
    h.element.end();
    await h.engine.send({ type: "start" });
    h.element.end();
    // Space on the waiting first track of the new round, then a pause and a resume.
    pressSpace(h.core.router, { code: "Space", repeat: false, target: null, preventDefault() {} });
    await vi.advanceTimersByTimeAsync(0);
    void h.engine.send({ type: "pause" });
    await h.engine.send({ type: "start" });
    expect(h.state.countdownActive.value).toBe(false);
    expect(played().join("")).toBe("ABAA");
  });

  it("is dropped with the queue", async () => {
    start("AB", { countdownSeconds: 3 });
    await h.engine.send({ type: "start" });
    await h.core.queueOperations.resetQueue();
    await vi.advanceTimersByTimeAsync(5000);
    expect(played()).toEqual([]);
    expect(h.state.sessionActive.value).toBe(false);
    expect(h.state.countdownActive.value).toBe(false);
  });
});
