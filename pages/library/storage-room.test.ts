import { describe, expect, it } from "vitest";
import { availableBytes, type RoomSources } from "./storage-room";

const shellAnswering = (answer: () => Promise<unknown>) => {
  const asked: unknown[] = [];
  const sources: RoomSources = {
    win: {
      webkit: {
        messageHandlers: {
          storageRoom: {
            postMessage: (message) => {
              asked.push(message);
              return answer();
            },
          },
        },
      },
    },
    // The shell's answer comes first: a browser's estimate must never be asked beside it.
    storage: { estimate: () => Promise.reject(new Error("asked the estimate")) },
  };
  return { sources, asked };
};

const estimating = (estimate: () => Promise<StorageEstimate>): RoomSources => ({
  win: {},
  storage: { estimate },
});

describe("the room the player's window reports", () => {
  it.each([
    ["the free bytes", { availableBytes: 5_000_000_000 }, 5_000_000_000],
    ["none left", { availableBytes: 0 }, 0],
    ["no number", { availableBytes: "lots" }, null],
    ["a negative number", { availableBytes: -1 }, null],
    ["not a number", { availableBytes: NaN }, null],
    ["no object", "5000", null],
    ["nothing", undefined, null],
  ])("%s", async (_what, answer, expected) => {
    const { sources, asked } = shellAnswering(() => Promise.resolve(answer));
    expect(await availableBytes(sources)).toBe(expected);
    expect(asked).toEqual(["query"]);
  });

  it("is unknown when the shell refuses", async () => {
    const { sources } = shellAnswering(() => Promise.reject(new Error("refused")));
    expect(await availableBytes(sources)).toBeNull();
  });

  it("is unknown when posting throws", async () => {
    const { sources } = shellAnswering(() => {
      throw new Error("no handler");
    });
    expect(await availableBytes(sources)).toBeNull();
  });
});

describe("the room a browser estimates", () => {
  it.each([
    ["quota less usage", { quota: 1000, usage: 300 }, 700],
    ["no usage yet", { quota: 1000 }, 1000],
    ["usage past the quota", { quota: 1000, usage: 1200 }, 0],
    ["no quota", { usage: 300 }, null],
  ])("%s", async (_what, estimate, expected) => {
    expect(await availableBytes(estimating(() => Promise.resolve(estimate)))).toBe(expected);
  });

  it("is unknown when the estimate fails", async () => {
    const sources = estimating(() => Promise.reject(new Error("denied")));
    expect(await availableBytes(sources)).toBeNull();
  });

  it("is unknown with neither the shell nor an estimate", async () => {
    expect(await availableBytes({ win: {}, storage: {} })).toBeNull();
    expect(await availableBytes({})).toBeNull();
  });
});
