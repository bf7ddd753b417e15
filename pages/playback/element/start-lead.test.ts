import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createStartLead, MAX_START_LEAD_MS, SOUND_AFTER_LOAD_MS } from "./start-lead";
import { makeTracks, setupPlayback, type PlaybackHarness } from "../../testing/playback-fakes";

describe("the time a start after a countdown takes to be heard", () => {
  it.each([
    {
      what: "the position counted back to where it left the start point",
      // Asked at 1000 from 0 s; heard from 1020.
      reports: [
        [1020, 0],
        [1270, 0.25],
        [1520, 0.5],
      ],
      rate: 1,
      from: 0,
      lead: 20,
    },
    {
      what: "the earliest of the reports, each late by its handler's turn",
      reports: [
        [1290, 0.25],
        [1525, 0.5],
        [1795, 0.75],
      ],
      rate: 1,
      from: 0,
      lead: 25,
    },
    {
      what: "a routine's start point and tempo",
      reports: [
        [1030, 2],
        [1230, 2.25],
      ],
      rate: 1.25,
      from: 2,
      lead: 30,
    },
    {
      what: "a start that took longer than any load, capped",
      reports: [[1900, 0.1]],
      rate: 1,
      from: 0,
      lead: MAX_START_LEAD_MS,
    },
  ])("is $what", ({ reports, rate, from, lead }) => {
    const starts = createStartLead();
    starts.asked(1000, from);
    for (const [now, seconds] of reports) starts.moved(now!, seconds!, rate);
    starts.interrupted();
    expect(starts.leadMs()).toBeCloseTo(lead, 6);
  });

  it("takes the middle of the last starts, so one slow start moves it little", () => {
    const starts = createStartLead();
    for (const [i, ms] of [18, 19, 90, 17, 20, 21].entries()) {
      starts.asked(i * 10_000, 0);
      starts.moved(i * 10_000 + ms + 250, 0.25, 1);
    }
    starts.interrupted();
    // The first of six is forgotten: 19, 90, 17, 20, 21.
    expect(starts.leadMs()).toBe(20);
  });

  it("learns nothing from a start stopped before it moved, and uses the gap's load until then", () => {
    const starts = createStartLead();
    expect(starts.leadMs()).toBe(0);
    starts.loaded(14);
    expect(starts.leadMs()).toBe(14 + SOUND_AFTER_LOAD_MS);
    starts.asked(1000, 0);
    starts.moved(1100, 0, 1);
    starts.interrupted();
    expect(starts.leadMs()).toBe(14 + SOUND_AFTER_LOAD_MS);
  });
});

let h: PlaybackHarness;

beforeEach(() => {
  vi.useFakeTimers();
  h = setupPlayback();
});

afterEach(() => {
  h.dispose();
  vi.useRealTimers();
});

/** The element's position reports of a play heard from `heardAt` on, one every 250 ms. */
async function heardFrom(heardAt: number, reports = 4): Promise<void> {
  for (let i = 1; i <= reports; i++) {
    await vi.advanceTimersByTimeAsync(heardAt + i * 250 - performance.now());
    h.element.currentTime = i * 0.25;
    h.element.emit("timeupdate");
  }
}

/** The play under way ends now; answers when. */
function endPlay(): number {
  h.element.currentTime = 60;
  h.element.end();
  return performance.now();
}

/** The gap's load of the next routine knows its length `ms` after it began. */
async function loadTakes(ms: number): Promise<void> {
  await vi.advanceTimersByTimeAsync(ms);
  h.element.duration = 60;
  h.element.emit("loadedmetadata");
}

describe("the play after a countdown", () => {
  it("is asked for as long before zero as this machine's last start took to be heard", async () => {
    h.store.setQueue(makeTracks("ABC"));
    h.core.settings.setGap(5);
    await h.engine.send({ type: "start" });
    // The first gap: B is loaded at zero and heard 22 ms after.
    endPlay();
    await vi.advanceTimersByTimeAsync(5000);
    const zeroLoadAt = performance.now();
    expect(h.element.playedSources().at(-1)).toBe("blob:rivo/B");
    await heardFrom(zeroLoadAt + 22);

    const loadsBefore = h.element.loads.length;
    const endedAt = endPlay();
    await loadTakes(15);
    await vi.advanceTimersByTimeAsync(5000 - 22 - 15 - 1);
    expect(h.element.playedSources().at(-1)).toBe("blob:rivo/B");
    expect(h.state.countdownRemaining.value).toBe(1);
    await vi.advanceTimersByTimeAsync(2);
    const play = h.element.plays.at(-1)!;
    expect(play.src).toBe("blob:rivo/C");
    expect(play.at - endedAt).toBeCloseTo(5000 - 22, 0);
    // The gap's own load and the one at zero.
    expect(h.element.loads.length - loadsBefore).toBe(2);
    expect(h.state.countdownActive.value).toBe(false);
  });

  it.each([
    { what: "as soon as it was asked for", beganAfterMs: 0, knownAfterMs: 30, loadMs: 30 },
    { what: "behind the ended play's teardown", beganAfterMs: 25, knownAfterMs: 40, loadMs: 15 },
  ])(
    "in the session's first gap, is led by the gap's own load, begun $what",
    async ({ beganAfterMs, knownAfterMs, loadMs }) => {
      h.store.setQueue(makeTracks("AB"));
      h.core.settings.setGap(5);
      await h.engine.send({ type: "start" });
      const endedAt = endPlay();
      await vi.advanceTimersByTimeAsync(beganAfterMs);
      h.element.emit("loadstart");
      await loadTakes(knownAfterMs - beganAfterMs);
      // The audio clock's wake-up may come a render quantum or two early.
      const askAt = endedAt + 5000 - (loadMs + SOUND_AFTER_LOAD_MS);
      await vi.advanceTimersByTimeAsync(askAt - 10 - performance.now());
      expect(h.element.playedSources()).toEqual(["blob:rivo/A"]);
      await vi.advanceTimersByTimeAsync(11);
      expect(h.element.playedSources()).toEqual(["blob:rivo/A", "blob:rivo/B"]);
      expect(h.element.plays.at(-1)!.at).toBeLessThanOrEqual(askAt);
      // Loaded during the gap and again at zero, at its start.
      expect(h.element.loads).toEqual(["blob:rivo/A", "blob:rivo/B", "blob:rivo/B"]);
      expect(h.element.currentTime).toBe(0);
    },
  );

  it("held in its last second, before its lead, does not start until the countdown resumes", async () => {
    h.store.setQueue(makeTracks("AB"));
    h.core.settings.setGap(5);
    await h.engine.send({ type: "start" });
    endPlay();
    await loadTakes(30);
    await vi.advanceTimersByTimeAsync(4900);
    void h.engine.send({ type: "holdCountdown" });
    await vi.advanceTimersByTimeAsync(3000);
    expect(h.element.playedSources()).toEqual(["blob:rivo/A"]);
    expect(h.state.countdownRemaining.value).toBe(1);
    void h.engine.send({ type: "resumeCountdown" });
    await vi.advanceTimersByTimeAsync(1000);
    expect(h.element.playedSources()).toEqual(["blob:rivo/A", "blob:rivo/B"]);
  });
});
