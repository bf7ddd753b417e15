import { describe, expect, it } from "vitest";
import { makeTrack, makeTracks } from "../testing/playback-fakes";
import { createQueueStore, UNTITLED_QUEUE_NAME } from "./queue-store";

const ids = (store: ReturnType<typeof createQueueStore>) =>
  store.queue.value.map((track) => track.id).join("");

describe("the queue store: the list of routines and its name", () => {
  it("takes a list, and a name only when given one", () => {
    const store = createQueueStore();
    expect(store.queueName.value).toBe(UNTITLED_QUEUE_NAME);
    store.setQueue(makeTracks("ABC"), "Floor");
    store.setQueue(makeTracks("CA"));
    expect([ids(store), store.queueName.value]).toEqual(["CA", "Floor"]);
  });

  it("puts a corrected record in place of every entry with its id, and ignores others", () => {
    const store = createQueueStore();
    store.setQueue(makeTracks("ABA"));
    const list = store.queue.value;
    store.replaceTrack(makeTrack("Z", 5));
    expect(store.queue.value).toBe(list);
    const longer = makeTrack("A", 90);
    store.replaceTrack(longer);
    expect(store.queue.value.map((track) => track.durationSeconds)).toEqual([90, 60, 90]);
  });

  it("takes the same routines as new values, and ignores a list of others", () => {
    const store = createQueueStore();
    store.setQueue(makeTracks("AB"));
    const again = makeTracks("AB");
    store.replaceTracks(again);
    expect(store.queue.value).toBe(again);
    store.replaceTracks(makeTracks("BA"));
    expect(store.queue.value).toBe(again);
  });
});
