import { describe, expect, it, vi } from "vitest";
import { TIMER_PRESETS, type TimerPresetId } from "../library/timer-fields";
import { makeTimerTrack } from "../library/timer-track";
import type { Track } from "../library/track";
import { makeTrack, type PlaybackHarness } from "../testing/playback-fakes";
import { playbackPerTest } from "../testing/playback-per-test";
import { CALL_FREQUENCY, CLOSING_FREQUENCY } from "./element/timer-element";

let h: PlaybackHarness;

playbackPerTest(
  (made) => (h = made),
  () => h,
);

function preset(id: TimerPresetId): Track {
  const known = TIMER_PRESETS.find((candidate) => candidate.id === id)!;
  return makeTimerTrack({ ...known, preset: id })!;
}

/** Tones heard so far, each as [frequency, ms after `from`], rounded to the millisecond. */
function heard(from: number): Array<[number, number]> {
  return h
    .tones()
    .filter((tone) => !tone.silenced)
    .filter((tone) => tone.frequency === CALL_FREQUENCY || tone.frequency === CLOSING_FREQUENCY)
    .map((tone) => [tone.frequency, Math.round(tone.startsAtMs - from)]);
}

function setSession(rounds: number, gap: number): void {
  h.core.settings.setGap(gap);
  h.core.settings.setRepeats(rounds);
  h.core.settings.setBackToBack(false);
}

describe("a timer run by the session like a track", () => {
  it("a beam routine in two rounds: its warning 10 s before the limit, its end on time, then round 2", async () => {
    h.store.setQueue([preset("beam")]);
    setSession(2, 5);
    const startedAt = performance.now();
    await h.engine.send({ type: "start" });
    await vi.advanceTimersByTimeAsync(0);
    expect(h.state.isPlaying.value).toBe(true);
    expect(heard(startedAt)).toEqual([
      [CALL_FREQUENCY, 80_000],
      [CALL_FREQUENCY, 80_250],
      [CLOSING_FREQUENCY, 90_000],
    ]);

    await vi.advanceTimersByTimeAsync(45_000);
    expect(h.state.playbackPosition.value).toBeCloseTo(45, 0);
    expect(h.state.countdownActive.value).toBe(false);

    await vi.advanceTimersByTimeAsync(44_900);
    expect(h.state.countdownActive.value).toBe(false);
    await vi.advanceTimersByTimeAsync(200);
    expect(h.state.countdownActive.value).toBe(true);
    expect(h.state.currentRound.value).toBe(2);

    await vi.advanceTimersByTimeAsync(5_000);
    expect(h.state.isPlaying.value).toBe(true);
    await vi.advanceTimersByTimeAsync(90_100);
    expect(h.state.sessionComplete.value).toBe(true);
    // Each round's warning and closing signal.
    expect(heard(startedAt).filter(([f]) => f === CLOSING_FREQUENCY)).toHaveLength(2);
  });

  it("a pause holds the clock and its calls; the resume places them again, as late as it waited", async () => {
    h.store.setQueue([preset("fall")]);
    setSession(1, 0);
    const startedAt = performance.now();
    await h.engine.send({ type: "start" });
    await vi.advanceTimersByTimeAsync(5_000);
    await h.engine.send({ type: "pause" });
    await vi.advanceTimersByTimeAsync(0);
    expect(h.state.isPlaying.value).toBe(false);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(h.state.playbackPosition.value).toBeCloseTo(5, 1);
    expect(h.state.sessionComplete.value).toBe(false);
    await h.engine.send({ type: "start" });
    await vi.advanceTimersByTimeAsync(0);
    // Calls at 20 s and 10 s left of 30 s: 10 s and 20 s in, shifted by the minute of pause.
    expect(heard(startedAt)).toEqual([
      [CALL_FREQUENCY, 70_000],
      [CALL_FREQUENCY, 70_250],
      [CALL_FREQUENCY, 80_000],
      [CALL_FREQUENCY, 80_250],
      [CLOSING_FREQUENCY, 90_000],
    ]);
    await vi.advanceTimersByTimeAsync(25_100);
    expect(h.state.sessionComplete.value).toBe(true);
  });

  it("music, a timer and music again: the audio element plays the tracks, the timer its own time", async () => {
    const warmUp = preset("touch");
    h.store.setQueue([makeTrack("A", 60), warmUp, makeTrack("B", 60)]);
    setSession(1, 0);
    await h.engine.send({ type: "start" });
    await vi.advanceTimersByTimeAsync(0);
    h.element.end();
    await vi.advanceTimersByTimeAsync(0);
    expect(h.store.currentTrack.value?.id).toBe(warmUp.id);
    expect(h.state.isPlaying.value).toBe(true);
    expect(h.element.paused).toBe(true);
    await vi.advanceTimersByTimeAsync(30_100);
    expect(h.store.currentTrack.value?.id).toBe("B");
    expect(h.element.playedSources()).toEqual(["blob:rivo/A", "blob:rivo/B"]);
    h.element.end();
    await vi.advanceTimersByTimeAsync(0);
    expect(h.state.sessionComplete.value).toBe(true);
  });
});

describe("a timer between tracks, with gaps", () => {
  it("the next routine is made ready in each gap and starts when its countdown ends", async () => {
    const fallClock = preset("fall");
    h.store.setQueue([makeTrack("A", 60), fallClock, makeTrack("B", 60)]);
    setSession(1, 5);
    const startedAt = performance.now();
    await h.engine.send({ type: "start" });
    await vi.advanceTimersByTimeAsync(0);
    h.element.end();
    await vi.advanceTimersByTimeAsync(4_900);
    expect(h.store.currentTrack.value?.id).toBe("A");
    await vi.advanceTimersByTimeAsync(200);
    expect(h.store.currentTrack.value?.id).toBe(fallClock.id);
    expect(h.state.isPlaying.value).toBe(true);
    await vi.advanceTimersByTimeAsync(30_000);
    expect(h.state.countdownActive.value).toBe(true);
    await vi.advanceTimersByTimeAsync(5_000);
    expect(h.store.currentTrack.value?.id).toBe("B");
    expect(h.state.isPlaying.value).toBe(true);
    expect(h.element.playedSources()).toEqual(["blob:rivo/A", "blob:rivo/B"]);
    // The fall clock's calls, placed when it started 5 s after A ended.
    const calls = heard(startedAt).filter(([f]) => f === CALL_FREQUENCY);
    // The next routine is asked for a few ms before zero, as long as a start takes to be heard.
    const due = [15_000, 15_250, 25_000, 25_250];
    expect(calls).toHaveLength(due.length);
    calls.forEach(([, at], i) => expect(Math.abs(at - due[i]!)).toBeLessThan(50));
  });
});

describe("a timer added to the queue", () => {
  it("during a session it comes after the last routine; what plays stays current", async () => {
    h.store.setQueue([makeTrack("A", 60), makeTrack("B", 60)]);
    setSession(1, 0);
    await h.engine.send({ type: "start" });
    await vi.advanceTimersByTimeAsync(0);
    const beam = preset("beam");
    h.core.queueOperations.appendToQueue([beam]);
    await vi.advanceTimersByTimeAsync(0);
    expect(h.store.queue.value.map((track) => track.id)).toEqual(["A", "B", beam.id]);
    expect(h.store.currentTrack.value?.id).toBe("A");
    expect(h.state.isPlaying.value).toBe(true);
    h.element.end();
    await vi.advanceTimersByTimeAsync(0);
    h.element.end();
    await vi.advanceTimersByTimeAsync(0);
    expect(h.store.currentTrack.value?.id).toBe(beam.id);
    await vi.advanceTimersByTimeAsync(90_100);
    expect(h.state.sessionComplete.value).toBe(true);
  });

  it("after the current routine was hidden at the end, nothing becomes current by the addition", async () => {
    h.store.setQueue([makeTrack("A", 60)]);
    h.core.queueOperations.hideTrack("A");
    await vi.advanceTimersByTimeAsync(0);
    expect(h.store.currentTrack.value).toBeNull();
    h.core.queueOperations.appendToQueue([preset("fall")]);
    await vi.advanceTimersByTimeAsync(0);
    expect(h.store.currentTrack.value).toBeNull();
    expect(h.store.activeQueue.value).toHaveLength(1);
  });
});

describe("a timer each routine twice", () => {
  it("plays twice with the gap between, and the summary counts both plays and the time they ran", async () => {
    h.store.setQueue([preset("touch")]);
    h.core.settings.setGap(3);
    h.core.settings.setRepeats(1);
    h.core.settings.setBackToBack(true);
    const startedAt = performance.now();
    await h.engine.send({ type: "start" });
    await vi.advanceTimersByTimeAsync(30_100);
    expect(h.state.countdownActive.value).toBe(true);
    await vi.advanceTimersByTimeAsync(3_000);
    expect(h.state.isPlaying.value).toBe(true);
    expect(h.state.playbackPosition.value).toBeLessThan(1);
    await vi.advanceTimersByTimeAsync(30_100);
    expect(h.state.sessionComplete.value).toBe(true);
    const summary = h.state.summary.value;
    expect([summary.plays, summary.skips]).toEqual([2, 0]);
    expect(summary.playedSeconds).toBeCloseTo(63, 0);
    expect(heard(startedAt).filter(([f]) => f === CLOSING_FREQUENCY)).toEqual([
      [CLOSING_FREQUENCY, 30_000],
      [CLOSING_FREQUENCY, 63_000],
    ]);
  });
});
