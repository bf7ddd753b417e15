import { describe, expect, it } from "vitest";
import { makeTracks } from "../../testing/playback-fakes";
import { afterHide, afterRemoval, nextAfterEnd, type EndStep } from "./session-steps";

describe("what follows the end of a play", () => {
  const base = {
    queue: "ABC",
    hidden: "",
    currentIndex: 0,
    backToBack: false,
    secondPlayDone: false,
    round: 1,
    rounds: 1,
    autoplay: true,
  };
  it.each<[string, Partial<typeof base>, EndStep]>([
    ["the next track", {}, { kind: "next", index: 1 }],
    ["past a hidden track", { hidden: "B" }, { kind: "next", index: 2 }],
    ["the pair's second play", { backToBack: true }, { kind: "replay" }],
    [
      "after the pair, the next",
      { backToBack: true, secondPlayDone: true },
      { kind: "next", index: 1 },
    ],
    ["the end of the last round", { currentIndex: 2 }, { kind: "complete" }],
    ["the last track hidden: the end", { currentIndex: 1, hidden: "C" }, { kind: "complete" }],
    [
      "a new round at the first active",
      { currentIndex: 2, hidden: "A", rounds: 2 },
      { kind: "round", index: 1 },
    ],
    ["the last round's end", { currentIndex: 2, round: 2, rounds: 2 }, { kind: "complete" }],
    [
      "the pair still plays at the very end",
      { currentIndex: 2, backToBack: true },
      { kind: "replay" },
    ],
    ["nothing active left", { hidden: "ABC" }, { kind: "stop" }],
    ["an emptied queue", { queue: "" }, { kind: "stop" }],
    // A preview outside the queue has no place in it: the session goes on from the first track.
    ["from before the queue", { currentIndex: -1 }, { kind: "next", index: 0 }],
    // Without autoplay every play that would start by itself waits for the coach instead.
    ["waits for the next", { autoplay: false }, { kind: "wait", play: { kind: "next", index: 1 } }],
    [
      "waits for the pair's second play",
      { autoplay: false, backToBack: true },
      { kind: "wait", play: { kind: "replay" } },
    ],
    [
      "waits for the new round",
      { autoplay: false, currentIndex: 2, rounds: 2 },
      { kind: "wait", play: { kind: "round", index: 0 } },
    ],
    [
      "a finished session completes anyway",
      { autoplay: false, currentIndex: 2 },
      { kind: "complete" },
    ],
    ["nothing left still stops", { autoplay: false, hidden: "ABC" }, { kind: "stop" }],
  ])("%s", (_name, change, step) => {
    const row = { ...base, ...change };
    expect(
      nextAfterEnd({
        ...row,
        queue: makeTracks(row.queue),
        hidden: new Set(row.hidden.split("").filter(Boolean)),
      }),
    ).toEqual(step);
  });
});

describe("what hiding a track does to the current position", () => {
  it.each<[string, string, string | null, string, ReturnType<typeof afterHide>]>([
    // queue, already hidden, current, hidden now, step
    ["ABCD", "", "B", "C", { kind: "stay" }],
    ["ABCD", "", "B", "B", { kind: "move", index: 2 }],
    ["ABCD", "C", "B", "B", { kind: "move", index: 3 }],
    ["ABCD", "", "D", "D", { kind: "end" }],
    ["ABCD", "D", "C", "C", { kind: "end" }],
    ["ABCD", "", null, "A", { kind: "stay" }],
  ])("%s hidden %j, current %s, hiding %s", (queue, hidden, current, id, step) => {
    const snapshot = {
      queue: makeTracks(queue),
      hidden: new Set(hidden.split("").filter(Boolean)),
      currentTrackId: current,
    };
    expect(afterHide(snapshot, id)).toEqual(step);
  });
});

describe("what removing a track does to the current position", () => {
  it.each([
    // length, current, removed, playing → index, pause, ends
    [4, 2, 0, true, 1, false, false],
    [4, 2, 3, true, 2, false, false],
    [4, 2, 2, true, 2, true, false],
    [4, 3, 3, false, 2, false, false],
    [1, 0, 0, true, 0, true, true],
    [1, 0, 0, false, 0, false, true],
    [3, 0, 0, false, 0, false, false],
  ])(
    "%i tracks, current %i, removing %i while playing %s",
    (length, current, removed, playing, index, pause, endsSession) => {
      expect(afterRemoval(length, current, removed, playing)).toEqual({
        index,
        pause,
        endsSession,
      });
    },
  );
});
