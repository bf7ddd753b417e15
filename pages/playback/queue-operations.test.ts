import { describe, expect, it, vi } from "vitest";
import { playbackPerTest } from "../testing/playback-per-test";
import {
  hideTracks,
  makeTrack,
  makeTracks,
  stepTo,
  type PlaybackHarness,
} from "../testing/playback-fakes";
import { createQueueOperations, reorderQueue, type DropSide } from "./queue-operations";

let h: PlaybackHarness;
const ops = () => h.core.queueOperations;
const ids = () => h.store.queue.value.map((track) => track.id).join("");

playbackPerTest(
  (made) => (h = made),
  () => h,
);

/** Starts the session and plays until `id` is current and playing. */
async function playUntil(id: string) {
  await h.engine.send({ type: "start" });
  while (h.store.currentTrack.value?.id !== id) {
    h.element.end();
    await vi.advanceTimersByTimeAsync(h.state.gapSeconds.value * 1000);
  }
}

describe("reorder", () => {
  it.each<[string, number, number, number, DropSide, string, number]>([
    // queue, current, dragged, row, side, result, current after
    ["ABCD", 2, 0, 3, "below", "BCDA", 1],
    ["ABCD", 2, 3, 1, "above", "ADBC", 3],
    ["ABCD", 2, 2, 0, "above", "CABD", 0],
    ["ABCD", 2, 1, 2, "above", "ABCD", 2],
    ["ABCD", 2, 2, 1, "below", "ABCD", 2],
    ["ABCD", 0, 3, 2, "above", "ABDC", 0],
    ["ABCD", 3, 0, 3, "above", "BCAD", 3],
    ["ABCD", 1, 3, 0, "above", "DABC", 2],
    ["ABCD", 1, 0, 3, "below", "BCDA", 0],
  ])(
    "%s with %i current: %i dropped on %i %s gives %s, current %i",
    (list, current, from, row, side, result, after) => {
      const moved = reorderQueue(makeTracks(list), current, from, row, side)!;
      expect(moved.queue.map((track) => track.id).join("")).toBe(result);
      expect(moved.currentIndex).toBe(after);
      expect(moved.queue[after]!.id).toBe(list[current]);
    },
  );

  it.each([
    [1, 1],
    [-1, 2],
    [1, 4],
  ])("a drop of %i on %i changes nothing", (from, row) => {
    expect(reorderQueue(makeTracks("ABCD"), 0, from, row, "below")).toBeNull();
  });

  it("moves the queue with a hidden track counted, and keeps the same track current", async () => {
    h.store.setQueue(makeTracks("ABCD"));
    hideTracks(h, ["B"]);
    await stepTo(h, 2);
    ops().moveTrack(3, 2, "above");
    expect(ids()).toBe("ABDC");
    expect(h.store.currentTrack.value?.id).toBe("C");
    expect(h.store.currentIndex.value).toBe(3);
  });
});

describe("hiding", () => {
  it("hiding the playing track pauses it and makes the next visible track current, unloaded", async () => {
    h.store.setQueue(makeTracks("ABCD"));
    hideTracks(h, ["C"]);
    await playUntil("B");
    ops().hideTrack("B");
    expect(h.state.isPlaying.value).toBe(false);
    expect(h.element.paused).toBe(true);
    expect(h.store.currentTrack.value?.id).toBe("D");
    expect(h.store.currentIndex.value).toBe(3);
    expect(h.element.src).toBe("blob:rivo/B");
    expect(h.state.sessionActive.value).toBe(true);
    // The next start loads the new current track.
    await h.engine.send({ type: "start" });
    expect(h.element.src).toBe("blob:rivo/D");
  });

  it("hiding the last visible current track ends the session, even with visible tracks before it", async () => {
    h.store.setQueue(makeTracks("ABC"));
    await playUntil("C");
    ops().hideTrack("C");
    expect(h.store.currentTrack.value).toBeNull();
    expect(h.state.sessionActive.value).toBe(false);
    expect([...h.store.hiddenTrackIds.value]).toEqual(["C"]);
  });

  it("hiding the current track first makes the session start at the next one", async () => {
    h.store.setQueue(makeTracks("ABC"));
    ops().hideTrack("A");
    h.core.settings.setGap(0);
    await h.engine.send({ type: "start" });
    h.element.end();
    await vi.advanceTimersByTimeAsync(0);
    expect(h.element.playedSources()).toEqual(["blob:rivo/B", "blob:rivo/C"]);
  });

  it("a hide during the gap leaves the countdown and its target alone", async () => {
    h.store.setQueue(makeTracks("ABC"));
    await h.engine.send({ type: "start" });
    h.element.end();
    ops().hideTrack("B");
    await vi.advanceTimersByTimeAsync(10_000);
    expect(h.element.playedSources().at(-1)).toBe("blob:rivo/B");
  });

  it("hides others without touching playback, ignores unknown ids, and restores all at once", async () => {
    h.store.setQueue(makeTracks("ABC"));
    await h.engine.send({ type: "start" });
    ops().hideTrack("B");
    ops().hideTrack("C");
    ops().hideTrack("Z");
    expect([...h.store.hiddenTrackIds.value]).toEqual(["B", "C"]);
    expect(h.store.activeQueue.value.map((track) => track.id)).toEqual(["A"]);
    expect(h.state.isPlaying.value).toBe(true);
    ops().restoreHiddenTracks();
    expect(h.store.hiddenTrackIds.value.size).toBe(0);
    expect(h.store.activeQueue.value).toHaveLength(3);
  });
  it("hiding every track during a gap ends the session with its countdown: nothing plays at zero", async () => {
    h.store.setQueue(makeTracks("ABC"));
    h.core.settings.setGap(2);
    await h.engine.send({ type: "start" });
    h.element.end();
    for (const id of "BCA") ops().hideTrack(id);
    await vi.advanceTimersByTimeAsync(5000);
    expect(h.element.playedSources()).toEqual(["blob:rivo/A"]);
    expect([h.state.countdownActive.value, h.state.sessionActive.value]).toEqual([false, false]);
  });
});

describe("removing", () => {
  it.each([
    {
      name: "before the current",
      remove: "A",
      current: "C",
      queue: "BCD",
      index: 1,
      playing: true,
    },
    {
      name: "after the current",
      remove: "D",
      current: "C",
      queue: "ABC",
      index: 2,
      playing: true,
    },
    {
      name: "the playing current",
      remove: "C",
      current: "D",
      queue: "ABD",
      index: 2,
      playing: false,
    },
    {
      name: "an unknown track",
      remove: "Z",
      current: "C",
      queue: "ABCD",
      index: 2,
      playing: true,
    },
  ])("$name", async ({ remove, current, queue: after, index, playing }) => {
    h.store.setQueue(makeTracks("ABCD"));
    h.core.settings.setGap(0);
    await playUntil("C");
    ops().removeTrack(makeTrack(remove));
    expect(ids()).toBe(after);
    expect(h.store.currentTrack.value?.id).toBe(current);
    expect(h.store.currentIndex.value).toBe(index);
    expect(h.state.isPlaying.value).toBe(playing);
  });

  it("removing the current last track makes the new last track current", async () => {
    h.store.setQueue(makeTracks("ABC"));
    await stepTo(h, 2);
    ops().removeTrack(makeTrack("C"));
    expect([h.store.currentIndex.value, h.store.currentTrack.value?.id]).toEqual([1, "B"]);
  });

  it("removing the only track while it plays pauses it and leaves nothing current", async () => {
    h.store.setQueue(makeTracks("A"));
    await h.engine.send({ type: "start" });
    ops().removeTrack(makeTrack("A"));
    expect(h.store.queue.value).toEqual([]);
    expect(h.store.currentTrack.value).toBeNull();
    expect(h.element.paused).toBe(true);
    expect(h.state.isPlaying.value).toBe(false);
    expect(h.state.sessionActive.value).toBe(false);
  });
});

describe("reset and clear", () => {
  async function runningSessionInAGap() {
    h.store.setQueue(makeTracks("ABC"));
    h.library.importList.value = [makeTrack("U")];
    h.library.savedPlaylists.value = [{ id: "P", name: "Warm-up", tracks: makeTracks("AB") }];
    h.store.setQueue(h.store.queue.value, "Warm-up");
    h.core.settings.setBackToBack(true);
    h.core.settings.setRepeats(3);
    h.engine.setVolume(35);
    await h.engine.send({ type: "start" });
    ops().hideTrack("C");
    h.element.end();
    expect(h.state.countdownActive.value).toBe(true);
  }

  it("resetQueue empties the session, stops the gap and keeps playlists and settings", async () => {
    await runningSessionInAGap();
    await ops().resetQueue();
    await vi.advanceTimersByTimeAsync(20_000);
    expect(h.element.playedSources()).toEqual(["blob:rivo/A"]);
    expect([h.element.src, h.element.paused, h.element.currentTime]).toEqual(["", true, 0]);
    expect([
      h.store.queue.value,
      h.library.importList.value,
      h.store.currentTrack.value,
      h.store.currentIndex.value,
    ]).toEqual([[], [], null, 0]);
    expect(h.store.hiddenTrackIds.value.size + h.state.playedTrackIds.value.size).toBe(0);
    expect(h.store.queueName.value).toBe("Untitled Playlist");
    const s = h.state;
    expect([
      s.isPlaying.value,
      s.sessionActive.value,
      s.currentRound.value,
      s.secondPlayDone.value,
    ]).toEqual([false, false, 1, false]);
    expect([s.countdownActive.value, s.countdownRemaining.value, s.pendingStep.value]).toEqual([
      false,
      0,
      null,
    ]);
    expect(h.library.savedPlaylists.value).toHaveLength(1);
    expect([s.backToBack.value, s.rounds.value, s.volume.value]).toEqual([true, 3, 35]);
    // A finished session is finished only until the queue changes under it.
    expect(s.sessionComplete.value).toBe(false);
    expect(h.storageCalls).toEqual(["clearStoredQueue"]);
  });

  it("resetQueue completes only once the stored queue is empty, and a failed clearing throws nothing", async () => {
    let finishClearing: (failure?: Error) => void = () => {};
    const operations = createQueueOperations({
      engine: h.engine,
      store: h.store,
      importList: h.library.importList,
      clearAllPlaylists: h.library.playlists.clearAllPlaylists,
      clearStoredQueue: () =>
        new Promise((resolve, reject) => {
          finishClearing = (failure) => (failure ? reject(failure) : resolve());
        }),
    });
    let done = false;
    const reset = operations.resetQueue().then(() => (done = true));
    await vi.advanceTimersByTimeAsync(0);
    expect(done).toBe(false);
    finishClearing(new Error("disk full"));
    await reset;
    expect(done).toBe(true);
  });

  it("clearEverything empties the saved playlists, then resets the queue", async () => {
    await runningSessionInAGap();
    await ops().clearEverything();
    expect(h.storageCalls).toEqual(["clearAllPlaylists", "clearStoredQueue"]);
    expect(h.store.queue.value).toEqual([]);
    // With the library's own clearing, its saved playlists themselves are emptied.
    h.library.savedPlaylists.value = [{ id: "P", name: "Warm-up", tracks: [] }];
    await createQueueOperations({
      engine: h.engine,
      store: h.store,
      importList: h.library.importList,
      clearAllPlaylists: h.library.playlists.clearAllPlaylists,
      clearStoredQueue: async () => {},
    }).clearEverything();
    expect(h.library.savedPlaylists.value).toEqual([]);
  });
});

describe("undoing Clear Playlist", () => {
  /** Queue ABCD named Floor with B hidden and C current, and one upload. */
  async function arranged() {
    const tracks = makeTracks("ABCD");
    ops().loadPlaylist("Floor", tracks);
    hideTracks(h, ["B"]);
    await stepTo(h, 2);
    h.library.importList.value = [makeTrack("U")];
    return tracks;
  }

  const view = () => ({
    queue: h.store.queue.value,
    name: h.store.queueName.value,
    hidden: [...h.store.hiddenTrackIds.value],
    current: h.store.currentTrack.value?.id,
    uploads: h.library.importList.value.map((track) => track.id),
  });

  it("brings back the queue, its name, hidden marks, position and uploads; stored meanwhile", async () => {
    const tracks = await arranged();
    await ops().resetQueue();
    expect(h.store.queue.value).toEqual([]);
    expect(h.library.undo.offer.value?.text).toBe("Session playlist cleared");
    // The stored queue is the cleared one until the window closes.
    expect(h.library.undo.storedQueue(h.store.queue.value)).toBe(tracks);
    expect(h.library.undo.undo()).toBe(true);
    expect(view()).toEqual({
      queue: tracks,
      name: "Floor",
      hidden: ["B"],
      current: "C",
      uploads: ["U"],
    });
    expect(h.state.isPlaying.value).toBe(false);
  });

  it.each<[string, () => Promise<void> | void]>([
    ["the window's 10 s are up", () => vi.advanceTimersByTimeAsync(10_000)],
    ["the queue is filled again", () => ops().loadPlaylist("Beam", makeTracks("E"))],
  ])("is final once %s", async (_name, after) => {
    await arranged();
    await ops().resetQueue();
    await vi.advanceTimersByTimeAsync(9_999);
    expect(h.library.undo.offer.value).not.toBeNull();
    await after();
    await vi.advanceTimersByTimeAsync(0);
    expect(h.library.undo.offer.value).toBeNull();
    expect(h.library.undo.storedQueue(h.store.queue.value)).toBe(h.store.queue.value);
  });

  it.each<[string, () => Promise<void>]>([
    ["clearing an empty queue with no uploads", () => ops().resetQueue()],
    ["Clear All", () => ops().clearEverything()],
  ])("offers nothing for %s", async (name, clear) => {
    if (name === "Clear All") await arranged();
    await clear();
    expect(h.library.undo.offer.value).toBeNull();
  });
});

describe("replacing the queue with a playlist", () => {
  it("stops the session and the gap; nothing starts when the gap would have ended", async () => {
    h.store.setQueue(makeTracks("ABC"));
    h.core.settings.setBackToBack(true);
    h.core.settings.setRepeats(2);
    await h.engine.send({ type: "start" });
    ops().hideTrack("B");
    h.element.end();
    h.library.importList.value = [makeTrack("U")];
    ops().replaceQueueWithPlaylist("Floor", makeTracks("XB"));
    await vi.advanceTimersByTimeAsync(20_000);
    expect(h.element.playedSources()).toEqual(["blob:rivo/A"]);
    expect([
      ids(),
      h.store.queueName.value,
      h.store.currentIndex.value,
      h.store.currentTrack.value?.id,
    ]).toEqual(["XB", "Floor", 0, "X"]);
    expect(h.store.hiddenTrackIds.value.size + h.state.playedTrackIds.value.size).toBe(0);
    const s = h.state;
    expect([
      s.sessionActive.value,
      s.currentRound.value,
      s.secondPlayDone.value,
      s.countdownActive.value,
    ]).toEqual([false, 1, false, false]);
    expect(s.sessionComplete.value).toBe(false);
    expect(h.library.importList.value).toHaveLength(1);
    // The element kept the old source; the next start loads the new current track.
    await h.engine.send({ type: "start" });
    expect(h.element.playedSources().at(-1)).toBe("blob:rivo/X");
  });

  it("pauses the playing music, and a start still waiting for its answer stays silent", async () => {
    h.store.setQueue(makeTracks("AB"));
    h.element.answer = "hold";
    const start = h.engine.send({ type: "start" });
    ops().replaceQueueWithPlaylist("Beam", []);
    h.element.held[0]!.accept();
    await start;
    expect(h.state.isPlaying.value).toBe(false);
    expect(h.state.sessionActive.value).toBe(false);
    expect([h.store.queue.value, h.store.currentTrack.value]).toEqual([[], null]);
  });
});

describe("loading a playlist after a finished session", () => {
  it("ends the finished state: no complete cover or finished marks over new music", async () => {
    h.store.setQueue(makeTracks("AB"));
    h.core.settings.setGap(0);
    await h.engine.send({ type: "start" });
    h.element.end();
    h.element.end();
    expect(h.state.sessionComplete.value).toBe(true);
    ops().loadPlaylist("Vault", makeTracks("XY"));
    expect([
      h.state.sessionComplete.value,
      h.state.playedTrackIds.value.size,
      h.store.queueName.value,
      h.store.currentTrack.value?.id,
    ]).toEqual([false, 0, "Vault", "X"]);
  });
});
