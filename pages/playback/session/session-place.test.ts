// The session's place in the queue as the machine's moves leave it: the same routine stays
// current through a reorder, a preview holds until the position moves, a routine outside the
// queue stays current at its old place.
import { describe, expect, it } from "vitest";
import { UNTITLED_QUEUE_NAME } from "../../library/queue-store";
import type { Track } from "../../library/track";
import { makeTracks } from "../../testing/playback-fakes";
import { applyChange, currentOf, withEdited, type QueueAndPlace } from "./session-place";
import { START_PLACE, type StoreChange } from "./session-snapshot";

const [X] = makeTracks("X") as [Track];
const [gone] = makeTracks("B") as [Track];

function after(queue: readonly Track[], changes: StoreChange[]) {
  const start: QueueAndPlace = { queue, name: undefined, place: START_PLACE };
  const end = changes.reduce(applyChange, start);
  return {
    current: currentOf(end.place, end.queue)?.id ?? null,
    index: end.place.index,
    order: end.queue.map((track) => track.id).join(""),
    name: end.name,
  };
}

describe("the session's current routine", () => {
  const abc = makeTracks("ABC");
  it.each<[string, StoreChange[], { current: string | null; index: number; order?: string }]>([
    [
      "is the queue's routine at the position",
      [{ kind: "moveTo", index: 2 }],
      { current: "C", index: 2 },
    ],
    [
      "follows its routine through a reorder",
      [{ kind: "reorder", tracks: makeTracks("CAB"), currentIndex: 0 }],
      { current: "C", index: 0, order: "CAB" },
    ],
    [
      "is a preview until the position moves",
      [{ kind: "preview", track: X }],
      { current: "X", index: 0 },
    ],
    [
      "is the queue's again once a removal moves the position",
      [
        { kind: "preview", track: X },
        { kind: "remove", index: 1, nextIndex: 0 },
      ],
      { current: "A", index: 0, order: "AC" },
    ],
    [
      "takes a routine at its live place",
      [{ kind: "makeCurrent", track: abc[2]! }],
      { current: "C", index: 2 },
    ],
    [
      // Removed from the queue during the gap that leads to it: it still plays, at its old place.
      "keeps a routine outside the queue current at the given place",
      [
        { kind: "remove", index: 1, nextIndex: 1 },
        { kind: "makeCurrent", track: gone, fallbackIndex: 1 },
      ],
      { current: "B", index: 1, order: "AC" },
    ],
    [
      "is nothing once the last visible routine is hidden",
      [{ kind: "clearCurrent" }],
      { current: null, index: 0 },
    ],
    [
      "starts at the top of a new list",
      [
        { kind: "moveTo", index: 2 },
        { kind: "setQueue", tracks: makeTracks("DE"), name: "Vault" },
      ],
      { current: "D", index: 0, order: "DE" },
    ],
  ])("%s", (_, changes, expected) => {
    expect(after(abc, changes)).toMatchObject(expected);
  });

  it("is nothing, untitled, once the queue is cleared", () => {
    const cleared = after(makeTracks("AB"), [{ kind: "moveTo", index: 1 }, { kind: "clear" }]);
    expect(cleared).toEqual({ current: null, index: 0, order: "", name: UNTITLED_QUEUE_NAME });
  });

  it("takes a routine's new record where it holds it outside the queue, by id", () => {
    const held = { index: 0, override: { track: X } };
    const edited = { ...X, startSeconds: 4 };
    expect(withEdited(held, edited).override?.track).toBe(edited);
    const other = { ...gone, startSeconds: 4 };
    expect(withEdited(held, other)).toBe(held);
    expect(withEdited(START_PLACE, edited)).toBe(START_PLACE);
  });
});
