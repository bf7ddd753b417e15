import { beforeEach, describe, expect, it, vi } from "vitest";
import { playbackPerTest } from "../testing/playback-per-test";
import { pressSpace } from "./inputs/space-key";
import type { RoutineFields } from "../library/routine";
import { fadeOutLevel, PANIC_FADE_MS } from "./element/fade";
import { makeTrack, stepTo, type PlaybackHarness } from "../testing/playback-fakes";
import { DOUBLE_TAP_MS, isDoubleTap } from "./inputs/press-guard";
import {
  endFadeLevel,
  msPlayedPastEndPoint,
  nextLookMs,
  routineBounds,
} from "./element/routine-watch";

describe("fade envelope", () => {
  it.each([
    ["before the fade", 3, 2, 1],
    ["at its start", 2, 2, 1],
    ["half way: a quarter of the level", 1, 2, 0.25],
    ["a tenth left", 0.2, 2, 0.01],
    ["at its end", 0, 2, 0],
    ["past its end", -1, 2, 0],
    ["no fade: full until the end", 0.5, 0, 1],
    ["no fade: silent at the end", 0, 0, 0],
  ])("%s", (_case, remaining, length, level) => {
    expect(fadeOutLevel(remaining, length)).toBeCloseTo(level, 9);
  });

  it.each([
    // 10 s file cut at 8 s, 2 s fade at +100 %... limited to +20 %: 1.2 s per heard second.
    ["plain, no end point: no fade", {}, 9, 1],
    ["fade over the file's own end", { fadeOutSeconds: 2 }, 9, 0.25],
    ["fade before an end point", { endSeconds: 8, fadeOutSeconds: 2 }, 7, 0.25],
    [
      "at +20 % the fade covers 2.4 s of file",
      { endSeconds: 8, fadeOutSeconds: 2, tempoPercent: 20 },
      6.8,
      0.25,
    ],
  ])("routine level: %s", (_case, fields: RoutineFields, position, level) => {
    expect(endFadeLevel(routineBounds(fields, 10), position)).toBeCloseTo(level, 9);
  });

  it.each([
    ["no end point, no fade: never", {}, 3, null],
    ["an end point 3 s ahead, no fade", { endSeconds: 8 }, 5, 3000],
    ["a fade due in 1 s", { endSeconds: 8, fadeOutSeconds: 2 }, 5, 1000],
    ["inside the fade: often", { endSeconds: 8, fadeOutSeconds: 2 }, 7, 40],
    [
      "at +25 %, clamped to +20 %: 3.6 s of file in 3 s",
      { endSeconds: 8.6, tempoPercent: 25 },
      5,
      3000,
    ],
  ])("next look: %s", (_case, fields: RoutineFields, position, ms) => {
    const wait = nextLookMs(routineBounds(fields, 10), position);
    if (ms === null) expect(wait).toBeNull();
    else expect(wait).toBeCloseTo(ms, 6);
  });
});

describe("when the music passed the end point, seen at a later look", () => {
  const cut = { endSeconds: 5 };
  it.each([
    ["on time", cut, { at: 0, position: 4.9 }, { at: 100, position: 5 }, 0],
    ["300 ms late", cut, { at: 0, position: 4.9 }, { at: 400, position: 5.3 }, 300],
    [
      "+20 %, 500 ms late",
      { ...cut, tempoPercent: 20 },
      { at: 0, position: 4.9 },
      { at: 583, position: 5.6 },
      500,
    ],
    ["never before the last look", cut, { at: 0, position: 4.98 }, { at: 100, position: 5.3 }, 100],
    ["a seek past it: now", cut, { at: 0, position: 4.5 }, { at: 200, position: 9 }, 0],
    ["no earlier look: now", cut, null, { at: 200, position: 5.3 }, 0],
  ])("%s", (_case, fields: RoutineFields, previous, look, pastMs) => {
    expect(msPlayedPastEndPoint(routineBounds(fields, 10), previous, look)).toBeCloseTo(pastMs, 6);
  });
});

describe("double tap", () => {
  it.each([
    [null, 0, false],
    [1000, 1000, true],
    [1000, 1000 + DOUBLE_TAP_MS - 1, true],
    [1000, 1000 + DOUBLE_TAP_MS, false],
    [1000, 999, false],
  ])("started at %s, pressed at %s: ignored %s", (startedAt, now, ignored) => {
    expect(isDoubleTap(startedAt, now)).toBe(ignored);
  });
});

let h: PlaybackHarness;
playbackPerTest(
  (made) => (h = made),
  () => h,
);

const withRoutine = (id: string, fields: RoutineFields, seconds = 10) => ({
  ...makeTrack(id, seconds),
  ...fields,
});

/** The element's file is `seconds` long and known. */
function metadata(seconds = 10) {
  h.element.duration = seconds;
  h.element.emit("loadedmetadata");
}

function at(position: number) {
  h.element.currentTime = position;
  h.element.emit("timeupdate");
}

describe("a routine's start and end", () => {
  beforeEach(() => {
    h.store.setQueue([withRoutine("A", { startSeconds: 2, endSeconds: 5 }), makeTrack("B")]);
    h.core.settings.setGap(3);
  });

  it.each([
    ["a session start", () => h.engine.send({ type: "start" })],
    [
      "a list press",
      () => h.engine.send({ type: "playTrack", track: h.store.queue.value[0]!, inQueue: true }),
    ],
    [
      "a skip back onto it",
      async () => {
        await stepTo(h, 1);
        void h.engine.send({ type: "previous" });
      },
    ],
  ])("%s starts it at its start point", async (_case, run) => {
    await run();
    metadata();
    expect(h.element.currentTime).toBe(2);
  });

  it("its end point starts the gap as if the track had ended, without changing its length", async () => {
    await h.engine.send({ type: "start" });
    metadata();
    at(4.9);
    expect(h.state.countdownActive.value).toBe(false);
    at(5);
    expect(h.element.paused).toBe(true);
    expect(h.state.countdownActive.value).toBe(true);
    expect(h.state.pendingStep.value?.track?.id).toBe("B");
    expect(h.store.queue.value[0]!.durationSeconds).toBe(10);
  });

  it("a seek past its end point ends the play there and then: the gap counts from the seek", async () => {
    h.store.setQueue([withRoutine("A", { startSeconds: 2, endSeconds: 5 }), makeTrack("B")]);
    await h.engine.send({ type: "start" });
    metadata();
    at(4.5);
    await vi.advanceTimersByTimeAsync(200);
    const seekAt = performance.now();
    void h.engine.send({ type: "seek", seconds: 9 });
    h.element.emit("seeked");
    await vi.advanceTimersByTimeAsync(5000);
    expect(h.element.plays[1]!.at - seekAt).toBe(3000);
  });

  it("a press after it stopped at its end point plays it from its start again", async () => {
    h.store.setQueue([withRoutine("A", { startSeconds: 2, endSeconds: 5 })]);
    await h.engine.send({ type: "playTrack", track: h.store.queue.value[0]!, inQueue: true });
    metadata();
    at(5);
    expect(h.element.paused).toBe(true);
    await h.engine.send({ type: "playTrack", track: h.store.queue.value[0]!, inQueue: true });
    expect(h.element.currentTime).toBe(2);
    expect(h.element.paused).toBe(false);
  });
});

describe("tempo, gain and fades on the element", () => {
  it("plays at its tempo with the pitch kept, and its gain offset adds to the levelling", async () => {
    h.store.setQueue([withRoutine("A", { tempoPercent: 10, gainOffsetDb: -6 })]);
    await h.engine.send({ type: "start" });
    expect(h.element.playbackRate).toBeCloseTo(1.1, 9);
    expect(h.element.preservesPitch).toBe(true);
    expect(h.element.volume).toBeCloseTo(0.8 * Math.pow(10, -6 / 20), 9);
  });

  it("an edit saved while it plays reaches the element at once", async () => {
    h.store.setQueue([makeTrack("A")]);
    await h.engine.send({ type: "start" });
    expect(h.element.playbackRate).toBe(1);
    h.store.replaceTrack({ ...h.store.queue.value[0]!, tempoPercent: -15 });
    expect(h.element.playbackRate).toBeCloseTo(0.85, 9);
  });

  it("fades out over its fade length before its end point", async () => {
    h.store.setQueue([withRoutine("A", { endSeconds: 8, fadeOutSeconds: 2 })]);
    await h.engine.send({ type: "start" });
    metadata();
    const volumes = [5, 6, 7, 7.5].map((position) => {
      at(position);
      return h.element.volume;
    });
    expect(volumes.map((v) => v / 0.8)).toEqual(
      [1, 1, 0.25, 0.0625].map((v) => expect.closeTo(v, 9)),
    );
  });

  it.each([
    ["pausePlayback" as const, () => h.element.paused],
    ["skipNext" as const, () => h.store.currentTrack.value?.id === "B"],
  ])("a confirmed %s waits for the routine's fade", async (dialog, done) => {
    h.store.setQueue([withRoutine("A", { fadeOutSeconds: 2 }, 60), makeTrack("B")]);
    await h.engine.send({ type: "start" });
    metadata(60);
    h.core.controls.confirm(dialog);
    await vi.advanceTimersByTimeAsync(1050);
    expect(done()).toBe(false);
    expect(h.element.volume).toBeLessThan(0.8 * 0.3);
    await vi.advanceTimersByTimeAsync(1100);
    expect(done()).toBe(true);
    expect(h.element.volume).toBeCloseTo(0.8, 9);
  });
});

describe("panic stop", () => {
  it("fades the music out over a second, then pauses the session", async () => {
    h.store.setQueue([makeTrack("A"), makeTrack("B")]);
    await h.engine.send({ type: "start" });
    void h.engine.send({ type: "panicStop" });
    await vi.advanceTimersByTimeAsync(PANIC_FADE_MS / 2);
    expect(h.element.paused).toBe(false);
    // Half way, a quarter of the level, to within one tick of the fade.
    expect(h.element.volume).toBeCloseTo(0.8 * 0.25, 1);
    await vi.advanceTimersByTimeAsync(PANIC_FADE_MS / 2 + 50);
    expect(h.element.paused).toBe(true);
    expect(h.state.phase.value).toBe("paused");
    expect(h.element.volume).toBeCloseTo(0.8, 9);
  });

  it("in a gap, drops the countdown and leaves the next routine ready for the coach", async () => {
    h.store.setQueue([makeTrack("A"), makeTrack("B")]);
    h.core.settings.setGap(2);
    await h.engine.send({ type: "start" });
    h.element.end();
    expect(h.state.countdownActive.value).toBe(true);
    void h.engine.send({ type: "panicStop" });
    // The countdown runs out during the fade: nothing starts.
    await vi.advanceTimersByTimeAsync(3000);
    expect(h.element.playedSources()).toEqual(["blob:rivo/A"]);
    expect(h.state.countdownActive.value).toBe(false);
    expect(h.store.currentTrack.value?.id).toBe("B");
    expect(h.state.phase.value).toBe("paused");
  });

  it("a start during the fade brings the sound back and no pause follows", async () => {
    h.store.setQueue([makeTrack("A")]);
    await h.engine.send({ type: "start" });
    void h.engine.send({ type: "panicStop" });
    await vi.advanceTimersByTimeAsync(400);
    await h.engine.send({ type: "playTrack", track: h.store.queue.value[0]!, inQueue: true });
    h.element.pause();
    await h.engine.send({ type: "playTrack", track: h.store.queue.value[0]!, inQueue: true });
    await vi.advanceTimersByTimeAsync(2000);
    expect(h.element.paused).toBe(false);
    expect(h.element.volume).toBeCloseTo(0.8, 9);
  });
});

describe("a double tap on start", () => {
  const press = () =>
    pressSpace(h.core.router, { code: "Space", target: null, preventDefault: () => {} });
  it.each([
    ["Space, Space", press, press],
    ["start button, Space", () => h.core.controls.tapStartOrPause(), press],
    [
      "start button twice",
      () => h.core.controls.tapStartOrPause(),
      () => h.core.controls.tapStartOrPause(),
    ],
    [
      "guarded button twice",
      () => h.core.controls.guardedStartOrPause(),
      () => h.core.controls.guardedStartOrPause(),
    ],
  ])(
    "%s: the second tap within 300 ms is ignored, a later one counts",
    async (_case, first, second) => {
      h.store.setQueue([makeTrack("A")]);
      await first();
      await vi.advanceTimersByTimeAsync(DOUBLE_TAP_MS - 10);
      await second();
      const dialogOpen = () => Object.values(h.core.controls.dialogs).some((open) => open.value);
      expect(h.element.paused).toBe(false);
      expect(dialogOpen()).toBe(false);
      await vi.advanceTimersByTimeAsync(20);
      await second();
      expect(h.element.paused || dialogOpen()).toBe(true);
    },
  );
});

describe("a desktop command", () => {
  it("is no tap: a pause right after a start still asks", async () => {
    h.store.setQueue([makeTrack("A")]);
    await h.core.controls.startOrPause();
    await h.core.controls.startOrPause();
    expect(h.core.controls.dialogs.pauseSession.value).toBe(true);
  });
});
