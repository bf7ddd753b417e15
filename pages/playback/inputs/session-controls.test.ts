import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  hideTracks,
  stepTo,
  makeTracks,
  setupPlayback,
  type PlaybackHarness,
} from "../../testing/playback-fakes";
import type { SessionDialog } from "./session-controls";

let h: PlaybackHarness;
const controls = () => h.core.controls;
const openDialogs = () =>
  (Object.keys(controls().dialogs) as SessionDialog[]).filter(
    (name) => controls().dialogs[name].value,
  );

beforeEach(() => {
  vi.useFakeTimers();
  h = setupPlayback();
  h.store.setQueue(makeTracks("ABC"));
});

afterEach(() => {
  h.dispose();
  vi.useRealTimers();
});

/** Music playing outside a gap, or restarted by hand during one. */
async function playing(inGap: boolean) {
  await h.engine.send({ type: "start" });
  if (!inGap) return;
  h.element.end();
  await h.engine.send({ type: "start" });
  expect(h.state.countdownActive.value).toBe(true);
}

describe("pause", () => {
  it.each([
    {
      control: "guarded",
      warning: true,
      inGap: false,
      dialog: "pausePlayback",
    },
    {
      control: "guarded",
      warning: false,
      inGap: false,
      dialog: "pauseSession",
    },
    { control: "guarded", warning: true, inGap: true, dialog: "pauseSession" },
    {
      control: "unguarded",
      warning: true,
      inGap: false,
      dialog: "pauseSession",
    },
    {
      control: "unguarded",
      warning: false,
      inGap: true,
      dialog: "pauseSession",
    },
  ])(
    "$control control, warning $warning, in a gap $inGap: asks $dialog",
    async ({ control, warning, inGap, dialog }) => {
      h.core.settings.updateSetting("showPauseWarning", warning);
      await playing(inGap);
      if (control === "guarded") await controls().guardedStartOrPause();
      else await controls().startOrPause();
      expect(openDialogs()).toEqual([dialog]);
      expect(h.state.isPlaying.value).toBe(true);
    },
  );

  it("starts at once while nothing plays", async () => {
    await controls().guardedStartOrPause();
    expect(h.state.isPlaying.value).toBe(true);
    expect(openDialogs()).toEqual([]);
  });

  it.each<SessionDialog>(["pausePlayback", "pauseSession"])(
    "confirming %s pauses and closes both: the other asked about the routine now paused",
    async (dialog) => {
      await playing(false);
      // The two dialogs are independent: both can be open at once.
      await controls().guardedStartOrPause();
      await controls().startOrPause();
      expect(openDialogs()).toEqual(["pausePlayback", "pauseSession"]);
      controls().confirm(dialog);
      expect(h.state.isPlaying.value).toBe(false);
      expect(h.state.sessionActive.value).toBe(true);
      expect(openDialogs()).toEqual([]);
    },
  );

  it("dismissing only closes; the music goes on", async () => {
    await playing(false);
    await controls().guardedStartOrPause();
    await controls().guardedStartOrPause();
    controls().dismiss("pausePlayback");
    expect(openDialogs()).toEqual([]);
    expect(h.state.isPlaying.value).toBe(true);
  });
});

describe("skip", () => {
  it.each([
    { warning: true, playingNow: true, inGap: false, asks: true },
    { warning: false, playingNow: true, inGap: false, asks: false },
    { warning: true, playingNow: false, inGap: false, asks: false },
    { warning: true, playingNow: true, inGap: true, asks: false },
  ])(
    "warning $warning, playing $playingNow, in a gap $inGap: asks $asks",
    async ({ warning, playingNow, inGap, asks }) => {
      h.core.settings.updateSetting("showSkipWarning", warning);
      if (playingNow) await playing(inGap);
      controls().guardedNext();
      expect(openDialogs()).toEqual(asks ? ["skipNext"] : []);
      expect(h.store.currentIndex.value).toBe(asks ? 0 : 1);
      if (inGap) {
        // Next in a gap starts the coming routine at once: the countdown is over.
        expect(h.state.countdownActive.value).toBe(false);
        expect(h.element.playedSources().at(-1)).toBe("blob:rivo/B");
      }
    },
  );

  it("a confirmed skip closes the dialog and moves 50 ms later, from the position of that moment", async () => {
    await playing(false);
    controls().guardedNext();
    expect(openDialogs()).toEqual(["skipNext"]);
    h.element.end();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(h.store.currentTrack.value?.id).toBe("B");
    controls().confirm("skipNext");
    expect(openDialogs()).toEqual([]);
    await vi.advanceTimersByTimeAsync(49);
    expect(h.store.currentTrack.value?.id).toBe("B");
    await vi.advanceTimersByTimeAsync(1);
    expect(h.store.currentTrack.value?.id).toBe("C");
    expect(h.state.isPlaying.value).toBe(true);
  });

  it('"Yes, Go Back" on the first active track rewinds it and it goes on playing', async () => {
    hideTracks(h, ["A"]);
    await stepTo(h, 1);
    await playing(false);
    h.element.currentTime = 33;
    controls().guardedPrevious();
    controls().confirm("skipPrevious");
    await vi.advanceTimersByTimeAsync(50);
    expect([
      h.store.currentTrack.value?.id,
      h.element.currentTime,
      h.state.isPlaying.value,
    ]).toEqual(["B", 0, true]);
  });
});

describe("a new session after completion", () => {
  async function completeSession() {
    hideTracks(h, ["A"]);
    await stepTo(h, 1);
    h.core.settings.setGap(0);
    h.core.settings.setRepeats(2);
    await h.engine.send({ type: "start" });
    while (!h.state.sessionComplete.value) {
      h.element.end();
      await vi.advanceTimersByTimeAsync(0);
    }
    expect(h.state.playedTrackIds.value.size).toBe(3);
  }

  it("leaves the player paused at the first active track with no finished marks", async () => {
    await completeSession();
    controls().startNewSession();
    expect([h.state.sessionComplete.value, h.state.playedTrackIds.value.size]).toEqual([false, 0]);
    expect([
      h.store.currentIndex.value,
      h.store.currentTrack.value?.id,
      h.state.isPlaying.value,
    ]).toEqual([1, "B", false]);
    await controls().guardedStartOrPause();
    expect(h.element.playedSources().at(-1)).toBe("blob:rivo/B");
    expect([h.state.currentRound.value, h.state.sessionActive.value]).toEqual([1, true]);
  });
});
