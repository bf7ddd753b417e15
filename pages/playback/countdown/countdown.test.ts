import { effect } from "@preact/signals-core";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { IDLE_SUSPEND_MS } from "./beeps";
import { makeTracks, setupPlayback, type PlaybackHarness } from "../../testing/playback-fakes";

let h: PlaybackHarness;

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  h.dispose();
  vi.useRealTimers();
});

/**
 * Starts A, lets it end, and returns the monotonic time of the end; the page gets to the end's
 * report `handledLateByMs` after it.
 */
async function endFirstPlay(gap: number, handledLateByMs = 0): Promise<number> {
  h.store.setQueue(makeTracks("ABC"));
  h.core.settings.setGap(gap);
  await h.engine.send({ type: "start" });
  await vi.advanceTimersByTimeAsync(30_000);
  const endedAt = performance.now();
  vi.advanceTimersByTime(handledLateByMs);
  h.element.end(endedAt);
  return endedAt;
}

describe("countdown timing", () => {
  it.each([
    { lateByMs: 0, gap: 10 },
    { lateByMs: 40, gap: 10 },
    { lateByMs: 40, gap: 120 },
    { lateByMs: 250, gap: 30 },
  ])(
    "ticks $lateByMs ms late: the next play still starts $gap s after the end",
    async ({ lateByMs, gap }) => {
      h = setupPlayback({ lateByMs });
      const endedAt = await endFirstPlay(gap);
      await vi.advanceTimersByTimeAsync(gap * 1000 + 1000);
      const next = h.element.plays[1]!;
      expect(next.src).toBe("blob:rivo/B");
      // One tick's lateness at most, never one per second of the gap.
      expect(next.at - endedAt).toBeGreaterThanOrEqual(gap * 1000);
      expect(next.at - endedAt).toBeLessThanOrEqual(gap * 1000 + lateByMs);
    },
  );

  it("a throttled page's late ticks show the value the clock gives; the audio clock starts the next play on time", async () => {
    h = setupPlayback({ lateByMs: 2500 });
    const endedAt = await endFirstPlay(10);
    const shown: Array<{ value: number; at: number }> = [];
    const stop = effect(() => {
      shown.push({
        value: h.state.countdownRemaining.value,
        at: performance.now() - endedAt,
      });
    });
    await vi.advanceTimersByTimeAsync(14_000);
    stop();
    for (const { value, at } of shown.filter((entry) => entry.value > 0)) {
      expect(value).toBe(10 - Math.floor(at / 1000));
    }
    expect(shown.map((entry) => entry.value)).toEqual([10, 7, 4, 1, 0]);
    // A hidden window's timers come late; the wake-up on the audio clock does not.
    expect(h.element.plays[1]!.at - endedAt).toBe(10_000);
  });

  it.each([
    { waitMs: 300, startsAfterEndMs: 5000 },
    { waitMs: 1900, startsAfterEndMs: 5000 },
    // A report older than any page waits for is not on the page's clock: the gap counts from now.
    { waitMs: 2500, startsAfterEndMs: 7500 },
  ])(
    "a busy page that gets to the end's report $waitMs ms late starts the next play $startsAfterEndMs ms after the end",
    async ({ waitMs, startsAfterEndMs }) => {
      h = setupPlayback();
      const endedAt = await endFirstPlay(5, waitMs);
      await vi.advanceTimersByTimeAsync(10_000);
      // The wake-up on the audio clock may land a few ms before zero, and counts as on it.
      const startedAfterEnd = h.element.plays[1]!.at - endedAt;
      expect(startedAfterEnd).toBeGreaterThanOrEqual(startsAfterEndMs - 8);
      expect(startedAfterEnd).toBeLessThanOrEqual(startsAfterEndMs);
    },
  );

  it("shows every value from the gap down to 1 and drops the step at 0", async () => {
    h = setupPlayback();
    await endFirstPlay(5);
    const shown: number[] = [];
    const stop = effect(() => {
      if (h.state.countdownActive.value) shown.push(h.state.countdownRemaining.value);
    });
    await vi.advanceTimersByTimeAsync(4999);
    expect(h.state.countdownActive.value).toBe(true);
    expect(h.element.plays).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    stop();
    expect(shown).toEqual([5, 4, 3, 2, 1]);
    expect(h.state.countdownActive.value).toBe(false);
    expect(h.state.pendingStep.value).toBeNull();
    expect(h.state.lastBeepValue.value).toBe(-1);
  });
});

describe("beeps", () => {
  const tonesRelativeTo = (endedAt: number) =>
    h.tones().map((tone) => ({
      frequency: tone.frequency,
      at: Math.round(tone.startsAtMs - endedAt),
      lengthMs: Math.round((tone.stop - tone.start) * 1000),
      type: tone.type,
    }));

  it.each([
    { gap: 10, lateByMs: 0, resumeDelayMs: 0 },
    { gap: 10, lateByMs: 40, resumeDelayMs: 0 },
    { gap: 5, lateByMs: 40, resumeDelayMs: 300 },
    { gap: 120, lateByMs: 40, resumeDelayMs: 300 },
  ])(
    "gap $gap, ticks $lateByMs ms late, resume taking $resumeDelayMs ms: 660, 880, 1100 Hz at 3, 2, 1 s left",
    async ({ gap, lateByMs, resumeDelayMs }) => {
      h = setupPlayback({ lateByMs, resumeDelayMs });
      const endedAt = await endFirstPlay(gap);
      await vi.advanceTimersByTimeAsync(gap * 1000 + 1000);
      expect(tonesRelativeTo(endedAt)).toEqual([
        { frequency: 660, at: (gap - 3) * 1000, lengthMs: 150, type: "sine" },
        { frequency: 880, at: (gap - 2) * 1000, lengthMs: 150, type: "sine" },
        { frequency: 1100, at: (gap - 1) * 1000, lengthMs: 150, type: "sine" },
      ]);
    },
  );

  it("resumes a context the system suspended during a long gap before placing tones", async () => {
    h = setupPlayback({ resumeDelayMs: 200 });
    const firstEnd = await endFirstPlay(10);
    await vi.advanceTimersByTimeAsync(11_000);
    const context = h.contexts[0]!;
    context.suspendByTheSystem();
    h.core.settings.setGap(120);
    const secondEnd = performance.now();
    h.element.end();
    await vi.advanceTimersByTimeAsync(121_000);
    expect(h.contexts).toHaveLength(1);
    // The press, the first gap (the context idled through the play), the second gap.
    expect(context.resumeCalls).toBe(3);
    expect(
      tonesRelativeTo(firstEnd)
        .slice(3)
        .map((tone) => tone.at),
    ).toEqual([117_000, 118_000, 119_000].map((at) => at + secondEnd - firstEnd));
  });

  it("lets the context idle while the music plays and wakes it for the next gap's beeps", async () => {
    h = setupPlayback({ resumeDelayMs: 50 });
    const firstEnd = await endFirstPlay(5);
    const context = h.contexts[0]!;
    // Readied by the press, then idle through the first play: suspended.
    expect(context.suspendCalls).toBe(1);
    await vi.advanceTimersByTimeAsync(5000 + IDLE_SUSPEND_MS + 100);
    expect(context.state).toBe("suspended");
    expect(context.suspendCalls).toBe(2);
    await vi.advanceTimersByTimeAsync(20_000);
    const secondEnd = performance.now();
    h.element.end();
    await vi.advanceTimersByTimeAsync(5000);
    expect(context.resumeCalls).toBe(3);
    expect(
      tonesRelativeTo(firstEnd)
        .slice(3)
        .map((tone) => tone.at),
    ).toEqual([2000, 3000, 4000].map((at) => at + secondEnd - firstEnd));
  });

  it("readies the audio context at the start press, before any gap", async () => {
    h = setupPlayback();
    h.store.setQueue(makeTracks("AB"));
    await h.engine.send({ type: "start" });
    expect(h.contexts.map((context) => context.resumeCalls)).toEqual([1]);
  });

  it("records the value that last beeped", async () => {
    h = setupPlayback();
    await endFirstPlay(5);
    const values: number[] = [];
    const stop = effect(() => void values.push(h.state.lastBeepValue.value));
    await vi.advanceTimersByTimeAsync(5000);
    stop();
    expect(values).toEqual([-1, 3, 2, 1, -1]);
  });

  it("a cancelled countdown silences the tones not yet heard", async () => {
    h = setupPlayback();
    await endFirstPlay(10);
    await vi.advanceTimersByTimeAsync(8500);
    void h.engine.send({ type: "cancelCountdown" });
    expect(
      h
        .tones()
        .slice(1)
        .map((tone) => tone.silenced),
    ).toEqual([true, true]);
  });

  it.each([
    { how: "heard to their end", cancelAfterMs: null },
    { how: "cancelled before their end", cancelAfterMs: 3500 },
  ])("gaps whose tones were $how leave no node connected but the output", async (c) => {
    h = setupPlayback();
    await endFirstPlay(5);
    for (let gap = 0; gap < 3; gap++) {
      if (c.cancelAfterMs !== null) {
        await vi.advanceTimersByTimeAsync(c.cancelAfterMs);
        void h.engine.send({ type: "cancelCountdown" });
        void h.engine.send({ type: "start" });
      }
      await vi.advanceTimersByTimeAsync(6000);
      h.element.end();
    }
    await vi.advanceTimersByTimeAsync(6000);
    expect(h.tones().length).toBeGreaterThanOrEqual(3);
    // The one gain every tone passes through, to the destination.
    expect(h.contexts.map((context) => context.connections)).toEqual([1]);
  });

  it("a context that cannot be made leaves the countdown running", async () => {
    h = setupPlayback();
    h.contexts.push = () => {
      throw new Error("no audio");
    };
    await endFirstPlay(5);
    await vi.advanceTimersByTimeAsync(5000);
    expect(h.element.playedSources()).toEqual(["blob:rivo/A", "blob:rivo/B"]);
  });

  it("beeps sound at their own level while the music is muted", async () => {
    h = setupPlayback();
    h.engine.setMuted(true);
    await endFirstPlay(5);
    await vi.advanceTimersByTimeAsync(5000);
    expect(h.tones().map((tone) => tone.frequency)).toEqual([660, 880, 1100]);
  });
});
