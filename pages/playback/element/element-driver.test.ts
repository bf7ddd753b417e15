// What the element reports, as the screens read it: position, length, playing, volume.
import { describe, expect, it, vi } from "vitest";
import { playbackPerTest, loadQueue, type QueueOptions } from "../../testing/playback-per-test";
import { makeTracks, type PlaybackHarness } from "../../testing/playback-fakes";

let h: PlaybackHarness;

playbackPerTest(
  (made) => (h = made),
  () => h,
);

const load = (ids: string, options?: QueueOptions) => loadQueue(h, ids, options);

describe("element listeners and volume", () => {
  it("copies position and duration; an unknown duration counts as 0", async () => {
    h.store.setQueue(makeTracks("A"));
    await h.engine.send({ type: "start" });
    h.element.currentTime = 12.5;
    h.element.emit("timeupdate");
    h.element.duration = 181.2;
    h.element.emit("loadedmetadata");
    expect([h.state.playbackPosition.value, h.state.trackDuration.value]).toEqual([12.5, 181.2]);
    h.element.duration = Number.NaN;
    h.element.emit("loadedmetadata");
    expect(h.state.trackDuration.value).toBe(0);
  });

  it.each([
    { volume: 80, muted: false, element: 0.8 },
    { volume: 35, muted: false, element: 0.35 },
    { volume: 35, muted: true, element: 0 },
    { volume: 150, muted: false, element: 1 },
    { volume: -5, muted: false, element: 0 },
  ])("volume $volume, muted $muted gives $element", ({ volume, muted, element }) => {
    h.engine.setVolume(volume);
    h.engine.setMuted(muted);
    expect(h.element.volume).toBeCloseTo(element);
  });
});

describe("no old routine's figures", () => {
  /** Plays into the first routine: 42 s of 90 heard. */
  async function midRoutine() {
    load("AB", { gap: 0 });
    await h.engine.send({ type: "start" });
    h.element.duration = 90;
    h.element.emit("loadedmetadata");
    h.element.currentTime = 42;
    h.element.emit("timeupdate");
    expect([h.state.playbackPosition.value, h.state.trackDuration.value]).toEqual([42, 90]);
  }

  it.each<[string, () => Promise<unknown>]>([
    ["a skip", () => h.engine.send({ type: "next" })],
    ["a cleared queue", () => h.engine.send({ type: "queueEdited", edit: { kind: "clear" } })],
    [
      "a new session after the last play",
      async () => {
        h.element.end();
        await vi.advanceTimersByTimeAsync(0);
        h.element.currentTime = 30;
        h.element.emit("timeupdate");
        h.element.end();
        await vi.advanceTimersByTimeAsync(0);
        expect(h.state.sessionComplete.value).toBe(true);
        return h.engine.send({ type: "newSession" });
      },
    ],
  ])("after %s the screens show none", async (_what, act) => {
    await midRoutine();
    await act();
    expect([h.state.playbackPosition.value, h.state.trackDuration.value]).toEqual([0, 0]);
  });
});

describe("what the element reports", () => {
  it("a pause the engine did not ask for shows as paused, and the session waits", async () => {
    load("AB");
    await h.engine.send({ type: "start" });
    h.element.stopByItself();
    expect([h.state.isPlaying.value, h.state.sessionActive.value, h.state.phase.value]).toEqual([
      false,
      true,
      "paused",
    ]);
    await h.engine.send({ type: "start" });
    expect([h.state.isPlaying.value, h.element.playedSources().length]).toEqual([true, 2]);
  });

  it.each(["error", "emptied"])("%s leaves nothing playing", async (event) => {
    load("AB");
    await h.engine.send({ type: "start" });
    h.element.emit(event);
    expect(h.state.isPlaying.value).toBe(false);
  });

  it("a start made outside the engine shows as playing", () => {
    load("AB");
    void h.element.play();
    expect(h.state.isPlaying.value).toBe(true);
  });

  it("moves through seeking to the new position", async () => {
    load("AB");
    await h.engine.send({ type: "start" });
    void h.engine.send({ type: "seek", seconds: 30 });
    h.element.emit("seeking");
    expect(h.state.seeking.value).toBe(true);
    h.element.emit("seeked");
    expect([h.state.seeking.value, h.state.playbackPosition.value]).toEqual([false, 30]);
  });

  it("does not play during a gap", async () => {
    load("AB", { gap: 5 });
    await h.engine.send({ type: "start" });
    h.element.end();
    expect([h.state.countdownActive.value, h.state.isPlaying.value]).toEqual([true, false]);
  });
});
