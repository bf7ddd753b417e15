import { effect } from "@preact/signals-core";
import { afterEach, describe, expect, it, vi } from "vitest";
import {
  hideTracks,
  stepTo,
  makeTrack,
  setupPlayback,
  type PlaybackHarness,
} from "../testing/playback-fakes";
import {
  clockFormat,
  createSessionTiming,
  sessionFormat,
  sessionRemaining,
  sessionTotal,
  trackProgress,
  type SessionPlan,
  type SessionPoint,
} from "./timing";

const threeTracks = [makeTrack("A", 60), makeTrack("B", 90), makeTrack("C", 30)];
const plan = (overrides: Partial<SessionPlan> = {}): SessionPlan => ({
  active: threeTracks,
  repeats: 1,
  backToBack: false,
  gapSeconds: 10,
  ...overrides,
});
const point = (overrides: Partial<SessionPoint> = {}): SessionPoint => ({
  round: 1,
  activeIndex: 0,
  currentDurationSeconds: 60,
  secondPlayDone: false,
  position: 0,
  intoNewRound: false,
  ...overrides,
});

describe("session total", () => {
  it.each([
    {
      name: "three tracks, two rounds",
      plan: plan({ repeats: 2 }),
      total: 410,
      text: "6:50",
    },
    {
      name: "back-to-back, one round",
      plan: plan({ backToBack: true }),
      total: 410,
      text: "6:50",
    },
    { name: "empty", plan: plan({ active: [] }), total: 0, text: "0:00" },
    {
      name: "one track",
      plan: plan({ active: [makeTrack("A", 75)] }),
      total: 75,
      text: "1:15",
    },
    {
      name: "one track back-to-back",
      plan: plan({ active: [makeTrack("A", 75)], backToBack: true }),
      total: 160,
      text: "2:40",
    },
    {
      name: "six plays, gap 15",
      plan: plan({ repeats: 2, gapSeconds: 15 }),
      total: 435,
      text: "7:15",
    },
  ])("$name: $total s", ({ plan, total, text }) => {
    expect(sessionTotal(plan)).toBe(total);
    expect(sessionFormat(sessionTotal(plan))).toBe(text);
  });
});

describe("time remaining", () => {
  it.each([
    {
      name: "round 1, second track at 30 s",
      plan: plan({ repeats: 2 }),
      at: { activeIndex: 1, currentDurationSeconds: 90, position: 30 },
      left: 310,
    },
    {
      name: "round 2, first track starting",
      plan: plan({ repeats: 2 }),
      at: { round: 2 },
      left: 200,
    },
    {
      name: "round 2, third track at its end",
      plan: plan({ repeats: 2 }),
      at: {
        round: 2,
        activeIndex: 2,
        currentDurationSeconds: 30,
        position: 30,
      },
      left: 0,
    },
    {
      name: "back-to-back, second play of the second track at 30 s",
      plan: plan({ backToBack: true }),
      at: {
        activeIndex: 1,
        currentDurationSeconds: 90,
        secondPlayDone: true,
        position: 30,
      },
      left: 140,
    },
    {
      name: "back-to-back, end of the third track's second play",
      plan: plan({ backToBack: true }),
      at: {
        activeIndex: 2,
        currentDurationSeconds: 30,
        secondPlayDone: true,
        position: 30,
      },
      left: 0,
    },
    {
      name: "a preview counts as if the first active track were current",
      plan: plan(),
      at: { activeIndex: -1, currentDurationSeconds: 200, position: 20 },
      left: 180,
    },
    {
      name: "gap into round 2: the time left at the end of round 1, not the formula's 0",
      plan: plan({ repeats: 2 }),
      at: {
        round: 2,
        activeIndex: 2,
        currentDurationSeconds: 30,
        position: 30,
        intoNewRound: true,
      },
      left: 210,
    },
  ])("$name: $left s", ({ plan, at, left }) => {
    expect(sessionRemaining(plan, point(at))).toBe(left);
  });
});

describe("formats", () => {
  it.each([
    [0, "0:00", "00:00"],
    [59.9, "0:59", "00:59"],
    [75.4, "1:15", "01:15"],
    [309.6, "5:09", "05:09"],
    [3599, "59:59", "59:59"],
    [3599.9, "59:59", "59:59"],
    [3600, "1h 0min", "60:00"],
    [4000, "1h 6min", "66:40"],
    [6000, "1h 40min", "100:00"],
    [7260, "2h 1min", "121:00"],
    [Number.NaN, "0:00", "00:00"],
    [undefined, "0:00", "00:00"],
  ])("%s s reads %s and %s", (seconds, session, clock) => {
    expect(sessionFormat(seconds)).toBe(session);
    expect(clockFormat(seconds)).toBe(clock);
  });

  it.each([
    [30, 120, 25],
    [30, 0, 0],
    [130, 120, 108.33333333333333],
  ])("progress at %s of %s s is %s", (position, duration, progress) => {
    expect(trackProgress(position, duration)).toBe(progress);
  });
});

describe("computed over the live state", () => {
  let h: PlaybackHarness;
  afterEach(() => {
    h.dispose();
    vi.useRealTimers();
  });

  async function endPlayAt(seconds: number) {
    h.element.currentTime = seconds;
    h.element.emit("timeupdate");
    h.element.end();
  }

  it("stands still through each gap and shows the true time left before a new round", async () => {
    vi.useFakeTimers();
    h = setupPlayback();
    const timing = createSessionTiming(h.state, h.store);
    h.store.setQueue(threeTracks);
    h.core.settings.setRepeats(2);
    await h.engine.send({ type: "start" });
    expect(timing.sessionRemaining.value).toBe(410);
    const leftDuringGaps: number[] = [];
    for (const track of threeTracks) {
      await endPlayAt(track.durationSeconds);
      leftDuringGaps.push(timing.sessionRemaining.value);
      await vi.advanceTimersByTimeAsync(5000);
      expect(timing.sessionRemaining.value).toBe(leftDuringGaps.at(-1));
      await vi.advanceTimersByTimeAsync(5000);
      h.element.currentTime = 0;
      h.element.emit("timeupdate");
    }
    expect(leftDuringGaps).toEqual([350, 250, 210]);
    expect(h.state.currentRound.value).toBe(2);
    expect(timing.sessionRemaining.value).toBe(200);
  });

  it("moves the shown time and progress once a second, not at every time update", async () => {
    h = setupPlayback();
    const timing = createSessionTiming(h.state, h.store);
    h.store.setQueue(threeTracks);
    await h.engine.send({ type: "start" });
    h.element.duration = 100;
    h.element.emit("loadedmetadata");
    const seen: number[] = [];
    const stop = effect(() => void seen.push(timing.trackProgress.value));
    for (const time of [0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 2.25]) {
      h.element.currentTime = time;
      h.element.emit("timeupdate");
    }
    stop();
    expect(seen).toEqual([0, 1, 2]);
    expect(h.state.shownSecond.value).toBe(2);
  });

  it("shrinks with hidden tracks and names positions among the active tracks", async () => {
    h = setupPlayback();
    const timing = createSessionTiming(h.state, h.store);
    h.store.setQueue([makeTrack("X", 45), ...threeTracks]);
    hideTracks(h, ["X"]);
    await stepTo(h, 2);
    expect(timing.sessionTotal.value).toBe(200);
    expect(timing.positionLine.value).toBe("Track 2 of 3");
    h.core.settings.setGap(15);
    expect(timing.sessionTotal.value).toBe(210);
    // The last visible routine hidden leaves nothing current.
    hideTracks(h, ["X", ...threeTracks.map((track) => track.id)]);
    expect(timing.positionLine.value).toBeNull();
  });
});
