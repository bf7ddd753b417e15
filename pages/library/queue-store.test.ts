import { describe, expect, it } from "vitest";
import { makeTracks } from "../testing/playback-fakes";
import { createQueueStore, UNTITLED_QUEUE_NAME } from "./queue-store";

const current = (store: ReturnType<typeof createQueueStore>) =>
  store.currentTrack.value?.id ?? null;

describe("the queue store's current track", () => {
  it("is the queue's track at the current position", () => {
    const store = createQueueStore();
    store.setQueue(makeTracks("ABC"), "Floor");
    expect([current(store), store.queueName.value]).toEqual(["A", "Floor"]);
    store.moveTo(2);
    expect(current(store)).toBe("C");
    store.reorder(makeTracks("CAB"), 0);
    expect(current(store)).toBe("C");
  });

  it("follows a preview until the queue or the position changes", () => {
    const store = createQueueStore();
    store.setQueue(makeTracks("AB"));
    const [outside] = makeTracks("X");
    store.preview(outside!);
    expect([current(store), store.currentIndex.value]).toEqual(["X", 0]);
    store.remove(1, 0);
    expect(current(store)).toBe("A");
  });

  it("takes a track at its live place, or keeps it current at the given place", () => {
    const store = createQueueStore();
    const tracks = makeTracks("ABC");
    store.setQueue(tracks);
    store.makeCurrent(tracks[2]!);
    expect([current(store), store.currentIndex.value]).toEqual(["C", 2]);
    // Removed from the queue during the gap that leads to it: it still plays, at its old place.
    store.remove(1, 1);
    const [gone] = makeTracks("B");
    store.makeCurrent(gone!, 1);
    expect([current(store), store.currentIndex.value]).toEqual(["B", 1]);
  });

  it("is nothing once cleared, hidden away or emptied", () => {
    const store = createQueueStore();
    store.setQueue(makeTracks("AB"), "Beam");
    store.clearCurrent();
    expect([current(store), store.currentIndex.value]).toEqual([null, 0]);
    store.clear();
    expect([store.queue.value, current(store), store.queueName.value]).toEqual([
      [],
      null,
      UNTITLED_QUEUE_NAME,
    ]);
  });
});
