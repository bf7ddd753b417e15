import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createCountdownTimer } from "./countdown/countdown";
import { systemClock } from "./clock";
import {
  makeTrack,
  makeTracks,
  setupPlayback,
  type PlaybackHarness,
} from "../testing/playback-fakes";

let h: PlaybackHarness;

beforeEach(() => {
  vi.useFakeTimers();
  h = setupPlayback();
});

afterEach(() => {
  h.dispose();
  vi.useRealTimers();
});

/** Plays A (60 s) to its end with a gap of `gap` s; B is next, trimmed to start at 2 s. */
async function endA(gap = 5): Promise<{ loadsSince: () => number }> {
  h.store.setQueue([makeTrack("A"), { ...makeTracks("B")[0]!, startSeconds: 2 }]);
  h.core.settings.setGap(gap);
  await h.engine.send({ type: "start" });
  h.element.duration = 60;
  h.element.emit("loadedmetadata");
  h.element.currentTime = 60;
  h.element.emit("timeupdate");
  let loads = 0;
  h.element.addEventListener("emptied", () => loads++);
  h.element.end();
  return { loadsSince: () => loads };
}

/** B's own reports while it loads in the gap. */
function bReports(): void {
  h.element.duration = 90;
  h.element.emit("loadedmetadata");
  h.element.emit("timeupdate");
}

describe("the next routine during its gap", () => {
  it("is loaded as the gap begins, at its start point, while the screens keep the ended play", async () => {
    const { loadsSince } = await endA();
    bReports();
    expect(h.element.src).toBe("blob:rivo/B");
    expect(h.element.currentTime).toBe(2);
    expect(h.store.currentTrack.value?.id).toBe("A");
    expect(h.state.trackDuration.value).toBe(60);
    expect(h.state.playbackPosition.value).toBe(60);

    await vi.advanceTimersByTimeAsync(5000);
    // Loaded again at zero, at its start point: a stream left waiting through the gap would
    // sound at the speaker as late as it waited.
    expect(h.element.plays.map((play) => play.src)).toEqual(["blob:rivo/A", "blob:rivo/B"]);
    expect(h.element.loads.slice(-2)).toEqual(["blob:rivo/B", "blob:rivo/B"]);
    expect(loadsSince()).toBe(2);
    expect(h.element.currentTime).toBe(2);
    expect(h.store.currentTrack.value?.id).toBe("B");
    bReports();
    expect(h.state.trackDuration.value).toBe(90);
    expect(h.state.playbackPosition.value).toBe(2);
  });

  it("a seek during the gap moves the ended play, and the next still starts at its start point", async () => {
    await endA();
    void h.engine.send({ type: "seek", seconds: 30 });
    expect(h.element.src).toBe("blob:rivo/A");
    expect(h.element.currentTime).toBe(30);
    await vi.advanceTimersByTimeAsync(5000);
    expect(h.element.src).toBe("blob:rivo/B");
    expect(h.element.currentTime).toBe(2);
    expect(h.element.plays).toHaveLength(2);
  });

  it("after a cancelled gap, a start plays the ended track again, not the preloaded one", async () => {
    await endA();
    void h.engine.send({ type: "cancelCountdown" });
    await h.engine.send({ type: "start" });
    expect(h.element.plays.map((play) => play.src)).toEqual(["blob:rivo/A", "blob:rivo/A"]);
    h.element.duration = 60;
    h.element.emit("loadedmetadata");
    expect(h.state.trackDuration.value).toBe(60);
  });

  it("a next pressed during the gap makes the next track current, and the screens show it", async () => {
    h.store.setQueue(makeTracks("ABC"));
    h.core.settings.setGap(5);
    await h.engine.send({ type: "start" });
    h.element.end();
    expect(h.element.src).toBe("blob:rivo/B");
    void h.engine.send({ type: "next" });
    expect(h.store.currentTrack.value?.id).toBe("B");
    expect(h.element.src).toBe("blob:rivo/B");
    bReports();
    expect(h.state.trackDuration.value).toBe(90);
  });
});

describe("a gap counted from the end itself", () => {
  it.each([
    { startedAgoMs: 0, zeroAfterMs: 5000 },
    { startedAgoMs: 20, zeroAfterMs: 4980 },
    // A start time ahead of the clock is not believed.
    { startedAgoMs: -50, zeroAfterMs: 5000 },
  ])(
    "started $startedAgoMs ms ago: zero $zeroAfterMs ms later",
    async ({ startedAgoMs, zeroAfterMs }) => {
      const timer = createCountdownTimer(systemClock);
      const reached = vi.fn();
      timer.start(5, { onValue: () => {}, onZero: reached }, performance.now() - startedAgoMs);
      await vi.advanceTimersByTimeAsync(zeroAfterMs - 1);
      expect(reached).not.toHaveBeenCalled();
      await vi.advanceTimersByTimeAsync(1);
      expect(reached).toHaveBeenCalledTimes(1);
    },
  );
});

describe("a wake-up from the audio clock just before zero", () => {
  it.each([
    { earlyMs: 0, zero: true },
    { earlyMs: 8, zero: true },
    { earlyMs: 20, zero: false },
  ])("$earlyMs ms early with 8 ms allowed: zero now is $zero", async ({ earlyMs, zero }) => {
    const timer = createCountdownTimer(systemClock);
    const reached = vi.fn();
    timer.start(1, { onValue: () => {}, onZero: reached });
    await vi.advanceTimersByTimeAsync(1000 - earlyMs - 1);
    vi.advanceTimersByTime(1); // the clock moves on without the tick due at 1 s firing
    timer.wake(8);
    expect(reached).toHaveBeenCalledTimes(zero ? 1 : 0);
    timer.stop();
  });
});

describe("a session start answered late", () => {
  it("a track heard and ended before the start's answer still moves on to its gap", async () => {
    h.store.setQueue(makeTracks("AB"));
    h.core.settings.setGap(5);
    h.element.answer = "hold";
    const starting = h.engine.send({ type: "start" });
    // A hidden window: the music is heard and ends before the start is answered.
    h.element.emit("playing");
    h.element.end();
    expect(h.state.countdownActive.value).toBe(true);
    h.element.held[0]!.accept();
    await starting;
    expect(h.state.sessionActive.value).toBe(true);
    await vi.advanceTimersByTimeAsync(5000);
    expect(h.element.src).toBe("blob:rivo/B");
    expect(h.element.paused).toBe(false);
  });

  it("a refused start leaves no session", async () => {
    h.store.setQueue(makeTracks("AB"));
    h.element.answer = "refuse";
    await h.engine.send({ type: "start" });
    expect(h.state.sessionActive.value).toBe(false);
  });
});

describe("the countdown before a routine", () => {
  it("loads the current track as itself: its length shows at once", async () => {
    h.dispose();
    h = setupPlayback({ settings: { countdownSeconds: 3 } });
    h.store.setQueue(makeTracks("AB"));
    await h.engine.send({ type: "start" });
    expect(h.state.countdownActive.value).toBe(true);
    expect(h.element.src).toBe("blob:rivo/A");
    bReports();
    expect(h.state.trackDuration.value).toBe(90);
  });
});

describe("a next routine whose load fails during its gap", () => {
  const own = "blob:rivo/B";
  const fresh = "blob:rivo/fresh-B.mp3";

  it.each([
    { ownFailures: 0, freshFailures: 0, loads: [own], heard: own },
    { ownFailures: 1, freshFailures: 0, loads: [own, fresh], heard: fresh },
    { ownFailures: 1, freshFailures: 2, loads: [own, fresh, fresh, fresh], heard: fresh },
  ])(
    "$ownFailures failed load(s) of its URL, $freshFailures of fresh ones: starts on time from $heard",
    async ({ ownFailures, freshFailures, loads, heard }) => {
      vi.spyOn(console, "error").mockImplementation(() => {});
      h.element.failingLoads.set(own, ownFailures);
      h.element.failingLoads.set(fresh, freshFailures);
      h.store.setQueue(makeTracks("AB"));
      h.core.settings.setGap(5);
      await h.engine.send({ type: "start" });
      const endedAt = performance.now();
      h.element.end();
      await vi.advanceTimersByTimeAsync(1000);
      expect(h.element.loads.slice(1)).toEqual(loads);

      await vi.advanceTimersByTimeAsync(4000);
      expect(h.element.plays.slice(1)).toEqual([{ src: heard, at: endedAt + 5000 }]);
      expect(h.store.currentTrack.value?.id).toBe("B");
      expect(h.state.isPlaying.value).toBe(true);
    },
  );

  it("after every load of the gap failed, the start at zero recovers as any refused start", async () => {
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    h.element.failingLoads.set(own, 1);
    h.element.failingLoads.set(fresh, 3);
    h.store.setQueue(makeTracks("AB"));
    h.core.settings.setGap(5);
    await h.engine.send({ type: "start" });
    h.element.end();
    await vi.advanceTimersByTimeAsync(5000);
    expect(h.element.loads.slice(1)).toEqual([own, fresh, fresh, fresh]);
    expect(errors).toHaveBeenCalledWith(
      "The next routine could not be loaded during its gap:",
      expect.anything(),
    );
    expect(h.element.playedSources()).toEqual(["blob:rivo/A"]);
    await vi.advanceTimersByTimeAsync(500);
    expect(h.element.playedSources()).toEqual(["blob:rivo/A", own]);
  });
});
