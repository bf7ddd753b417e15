import { effect } from "@preact/signals-core";
import { pressSpace } from "./inputs/space-key";
import { describe, expect, it, vi } from "vitest";
import { playbackPerTest, loadQueue, type QueueOptions } from "../testing/playback-per-test";
import { hideTracks, makeTrack, stepTo, type PlaybackHarness } from "../testing/playback-fakes";
import { LOADING_AFTER_MS } from "./element/sound-wait";

let h: PlaybackHarness;

playbackPerTest(
  (made) => (h = made),
  () => h,
);

const load = (ids: string, options?: QueueOptions) => loadQueue(h, ids, options);

const played = () => h.element.playedSources().map((src) => src.replace("blob:rivo/", ""));

/** Plays every play to its end, waiting out each gap, until the session completes. */
async function runToCompletion(): Promise<{
  countdowns: number;
  roundsSeenInGaps: number[];
}> {
  let countdowns = 0;
  const roundsSeenInGaps: number[] = [];
  const stop = effect(() => {
    if (h.state.countdownActive.value) {
      countdowns++;
      roundsSeenInGaps.push(h.state.currentRound.peek());
    }
  });
  await h.engine.send({ type: "start" });
  for (let guard = 0; guard < 20 && !h.state.sessionComplete.value; guard++) {
    h.element.end();
    await vi.advanceTimersByTimeAsync(h.state.gapSeconds.value * 1000);
  }
  stop();
  return { countdowns, roundsSeenInGaps };
}

describe("a session from start to completion", () => {
  it.each([
    {
      name: "gap 0: no countdown",
      ids: "AB",
      gap: 0,
      plays: "AB",
      countdowns: 0,
    },
    { name: "gap 10", ids: "ABC", gap: 10, plays: "ABC", countdowns: 2 },
    {
      name: "back-to-back, gap 5",
      ids: "AB",
      gap: 5,
      backToBack: true,
      plays: "AABB",
      countdowns: 3,
    },
    {
      name: "two rounds",
      ids: "AB",
      gap: 5,
      rounds: 2,
      plays: "ABAB",
      countdowns: 3,
    },
    {
      name: "hidden track passed by",
      ids: "ABC",
      hidden: "B",
      gap: 5,
      plays: "AC",
      countdowns: 1,
    },
    {
      name: "back-to-back over two rounds, gap 0",
      ids: "AB",
      gap: 0,
      backToBack: true,
      rounds: 2,
      plays: "AABBAABB",
      countdowns: 0,
    },
  ])("$name", async (row) => {
    load(row.ids, {
      hidden: row.hidden,
      gap: row.gap,
      backToBack: row.backToBack,
      rounds: row.rounds,
    });
    const { countdowns } = await runToCompletion();
    expect(played().join("")).toBe(row.plays);
    expect(countdowns).toBe(row.countdowns);
    expect(h.state.sessionComplete.value).toBe(true);
    expect(h.state.sessionActive.value).toBe(false);
    expect(h.state.isPlaying.value).toBe(false);
    expect(h.state.currentRound.value).toBe(1);
    expect([...h.state.playedTrackIds.value].sort().join("")).toBe(row.ids);
    expect(h.store.currentTrack.value?.id).toBe(row.plays.at(-1));
    if (row.gap === 0) expect(h.tones()).toHaveLength(0);
  });

  it("counts the next round during the countdown that leads into it", async () => {
    load("AB", { gap: 5, rounds: 2 });
    const { roundsSeenInGaps } = await runToCompletion();
    expect(roundsSeenInGaps).toEqual([1, 2, 2]);
  });

  it("fixes the step when the play ends: a reorder during the gap still starts that track", async () => {
    load("ABC");
    await h.engine.send({ type: "start" });
    h.element.end();
    expect(h.state.pendingStep.value).toMatchObject({ kind: "next", index: 1 });
    h.core.queueOperations.moveTrack(2, 1, "above");
    expect(h.store.queue.value.map((track) => track.id)).toEqual(["A", "C", "B"]);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(played()).toEqual(["A", "B"]);
    // The session goes on from where the started track now stands.
    expect(h.store.currentIndex.value).toBe(2);
    expect(h.store.currentTrack.value?.id).toBe("B");
  });

  it("starts a fresh session in round 1 after completion", async () => {
    load("AB", { gap: 0, rounds: 2 });
    await runToCompletion();
    await h.engine.send({ type: "start" });
    expect(played().at(-1)).toBe("A");
    expect(h.state.sessionComplete.value).toBe(false);
    expect(h.state.playedTrackIds.value.size).toBe(0);
    expect(h.state.currentRound.value).toBe(1);
    expect(h.state.sessionActive.value).toBe(true);
  });

  it.each([
    [
      "a preview",
      () => h.engine.send({ type: "playTrack", track: makeTrack("X"), inQueue: false }),
      ["X"],
    ],
    [
      "a list press",
      () => h.engine.send({ type: "playTrack", track: h.store.queue.value[1]!, inQueue: true }),
      ["B"],
    ],
  ])("%s without a session stops at its end, with no gap", async (_name, play, plays) => {
    load("ABC", { gap: 5 });
    await play();
    const index = h.store.currentIndex.value;
    h.element.end();
    await vi.advanceTimersByTimeAsync(10_000);
    expect([played(), h.state.countdownActive.value, h.store.currentIndex.value]).toEqual([
      plays,
      false,
      index,
    ]);
  });
});

describe("controls during a session", () => {
  it("next in a playing session plays the next active track; next on the last does nothing", async () => {
    load("ABC", { hidden: "B" });
    await h.engine.send({ type: "start" });
    await h.engine.send({ type: "next" });
    expect(h.store.currentTrack.value?.id).toBe("C");
    expect(h.element.src).toBe("blob:rivo/C");
    expect(h.element.paused).toBe(false);
    expect(h.state.isPlaying.value).toBe(true);
    expect(h.state.session.value.kind).toBe("playing");
    void h.engine.send({ type: "next" });
    expect(h.store.currentIndex.value).toBe(2);
  });

  it("next in a paused session loads the next active track and waits, paused", async () => {
    load("ABC", { hidden: "B" });
    await h.engine.send({ type: "start" });
    await h.engine.send({ type: "pause" });
    void h.engine.send({ type: "next" });
    expect(h.store.currentTrack.value?.id).toBe("C");
    expect(h.element.paused).toBe(true);
    expect(h.state.sessionActive.value).toBe(true);
  });

  it("previous passes over hidden tracks; on the first it rewinds and keeps playing", async () => {
    load("ABC", { hidden: "B" });
    await stepTo(h, 2);
    void h.engine.send({ type: "previous" });
    expect(h.store.currentTrack.value?.id).toBe("A");
    await h.engine.send({ type: "start" });
    h.element.currentTime = 42;
    void h.engine.send({ type: "previous" });
    expect(h.element.currentTime).toBe(0);
    expect(h.state.isPlaying.value).toBe(true);
    expect(h.element.paused).toBe(false);
  });

  // Regression: in a gap next and previous did nothing a coach could see, and nothing held it.
  it.each([
    { what: "next starts the coming routine now", event: "next", plays: ["A", "B"], current: "B" },
    {
      what: "previous plays the ended one again",
      event: "previous",
      plays: ["A", "A"],
      current: "A",
    },
  ] as const)("in a gap, $what and the countdown is over", async ({ event, plays, current }) => {
    load("ABCD");
    await h.engine.send({ type: "start" });
    h.element.end();
    expect(h.state.countdownActive.value).toBe(true);
    await h.engine.send({ type: event });
    expect(h.state.countdownActive.value).toBe(false);
    expect(played()).toEqual(plays);
    expect(h.store.currentTrack.value?.id).toBe(current);
    expect(h.state.session.value.kind).toBe("playing");
    await vi.advanceTimersByTimeAsync(10_000);
    expect(played()).toEqual(plays);
  });

  it("a held countdown stands still until it is resumed, then runs out its seconds", async () => {
    load("ABCD");
    await h.engine.send({ type: "start" });
    h.element.end();
    await vi.advanceTimersByTimeAsync(4000);
    void h.engine.send({ type: "holdCountdown" });
    expect(h.state.countdownRemaining.value).toBe(6);
    await vi.advanceTimersByTimeAsync(60_000);
    expect([h.state.countdownActive.value, h.state.countdownRemaining.value]).toEqual([true, 6]);
    expect(played()).toEqual(["A"]);
    void h.engine.send({ type: "resumeCountdown" });
    await vi.advanceTimersByTimeAsync(5999);
    expect(played()).toEqual(["A"]);
    await vi.advanceTimersByTimeAsync(1);
    expect(played()).toEqual(["A", "B"]);
  });

  it("a second play started by hand during the gap keeps playing at zero", async () => {
    load("AB", { backToBack: true });
    await h.engine.send({ type: "start" });
    h.element.end();
    expect(h.state.secondPlayDone.value).toBe(true);
    await vi.advanceTimersByTimeAsync(3000);
    await h.engine.send({ type: "start" });
    h.element.currentTime = 7;
    await vi.advanceTimersByTimeAsync(7000);
    expect(h.element.currentTime).toBe(7);
    expect(h.state.isPlaying.value).toBe(true);
    // Ending the pair's second play moves on instead of replaying it a third time.
    h.element.end();
    expect(h.state.pendingStep.value?.track?.id).toBe("B");
  });

  it("cancelCountdown drops the step: nothing starts at zero", async () => {
    load("AB");
    await h.engine.send({ type: "start" });
    h.element.end();
    void h.engine.send({ type: "cancelCountdown" });
    await vi.advanceTimersByTimeAsync(20_000);
    expect(played()).toEqual(["A"]);
    expect(h.state.countdownRemaining.value).toBe(0);
  });

  it("pressing the playing track pauses it; pressing it again resumes where it was", async () => {
    load("AB");
    const [a] = h.store.queue.value;
    await h.engine.send({ type: "playTrack", track: a!, inQueue: true });
    h.element.currentTime = 12;
    await h.engine.send({ type: "playTrack", track: a!, inQueue: true });
    expect(h.state.isPlaying.value).toBe(false);
    await h.engine.send({ type: "playTrack", track: a!, inQueue: true });
    expect(h.element.currentTime).toBe(12);
    expect(h.state.isPlaying.value).toBe(true);
    expect(h.state.sessionActive.value).toBe(false);
  });

  it("a start while playing asks before pausing", async () => {
    load("AB");
    await h.engine.send({ type: "start" });
    await h.core.controls.startOrPause();
    expect(h.core.controls.dialogs.pauseSession.value).toBe(true);
    expect(h.state.isPlaying.value).toBe(true);
  });
});

describe("refused and late play answers", () => {
  it.each([
    {
      name: "start",
      run: () => h.engine.send({ type: "start" }),
      text: "Playback failed:",
    },
    {
      name: "list press",
      run: () =>
        h.engine.send({ type: "playTrack", track: h.store.queue.value[1]!, inQueue: true }),
      text: "Playback failed:",
    },
    {
      name: "preview",
      run: () => h.engine.send({ type: "playTrack", track: makeTrack("X"), inQueue: false }),
      text: "Track play failed:",
    },
    {
      name: "Space",
      run: () =>
        pressSpace(h.core.router, {
          code: "Space",
          target: null,
          preventDefault() {},
        }),
      text: "Playback failed:",
    },
  ])("a refused $name clears the playing flag and writes $text", async ({ run, text }) => {
    load("AB");
    h.element.answer = "refuse";
    await run();
    await vi.advanceTimersByTimeAsync(0);
    expect(h.state.isPlaying.value).toBe(false);
    expect(h.state.sessionActive.value).toBe(false);
    expect(console.error).toHaveBeenCalledWith(text, expect.any(Error));
  });

  it("a refused next play after a gap clears the playing flag", async () => {
    load("AB", { gap: 5 });
    await h.engine.send({ type: "start" });
    h.element.end();
    h.element.answer = "refuse";
    await vi.advanceTimersByTimeAsync(5000);
    expect(h.store.currentTrack.value?.id).toBe("B");
    expect(h.state.isPlaying.value).toBe(false);
  });

  it.each([
    { name: "the sound comes", settle: () => h.element.held[0]!.accept() },
    { name: "the coach pauses", settle: () => h.engine.send({ type: "pause" }) },
  ])("a start silent for a while reads as loading until $name", async ({ settle }) => {
    load("AB");
    h.element.answer = "hold";
    void h.engine.send({ type: "start" });
    await vi.advanceTimersByTimeAsync(LOADING_AFTER_MS - 100);
    expect(h.state.loading.value).toBe(false);
    await vi.advanceTimersByTimeAsync(200);
    expect(h.state.loading.value).toBe(true);
    settle();
    expect(h.state.loading.value).toBe(false);
  });

  it("an answer that arrives after a pause does not mark the music as playing", async () => {
    load("AB");
    h.element.answer = "hold";
    const started = h.engine.send({ type: "start" });
    void h.engine.send({ type: "pause" });
    h.element.held[0]!.accept();
    await started;
    expect(h.state.isPlaying.value).toBe(false);
  });
});

describe("edges of a session", () => {
  it("completion stops a gap still running from an earlier play", async () => {
    load("AB");
    await h.engine.send({ type: "start" });
    h.element.end();
    void h.engine.send({ type: "next" });
    pressSpace(h.core.router, { code: "Space", target: null, preventDefault() {} });
    await vi.advanceTimersByTimeAsync(3000);
    h.element.end();
    expect(h.state.sessionComplete.value).toBe(true);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(played()).toEqual(["A", "B"]);
    expect(h.state.countdownActive.value).toBe(false);
  });

  it("a preview ending with nothing queued stops without completing a session", async () => {
    await h.engine.send({ type: "playTrack", track: makeTrack("X"), inQueue: false });
    h.element.end();
    expect(h.state.isPlaying.value).toBe(false);
    expect(h.state.sessionComplete.value).toBe(false);
    expect(h.state.countdownActive.value).toBe(false);
  });

  it.each([true, false])(
    "a press on a row the screen already made current loads it and plays it (A playing: %s)",
    async (aPlaying) => {
      load("AB");
      await h.engine.send({ type: "start" });
      if (!aPlaying) void h.engine.send({ type: "pause" });
      // Hiding the current routine makes the next one current without loading it.
      hideTracks(h, ["A"]);
      expect(h.store.currentIndex.value).toBe(1);
      await h.engine.send({ type: "playTrack", track: h.store.queue.value[1]!, inQueue: true });
      expect(played()).toEqual(["A", "B"]);
      expect(h.state.isPlaying.value).toBe(true);
    },
  );

  it("a track without a URL is never given to the element", async () => {
    h.store.setQueue([makeTrack("A", 60, ""), makeTrack("B")]);
    await h.engine.send({ type: "start" });
    await h.engine.send({ type: "playTrack", track: h.store.queue.value[0]!, inQueue: true });
    expect(h.element.plays).toEqual([]);
    expect(h.state.isPlaying.value).toBe(false);
  });
});
