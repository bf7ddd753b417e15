import { describe, expect, it } from "vitest";
import { fakeShellRelay } from "../testing/fake-shell-relay";
import { availableBytes, type RoomSources } from "./storage-room";

// The shell's answer comes first: a browser's estimate must never be asked beside it.
const noEstimate = { estimate: () => Promise.reject(new Error("asked the estimate")) };

const shellAnswering = (answer: () => Promise<unknown>) => {
  const relay = fakeShellRelay({ storageRoom: answer });
  const sources: RoomSources = { shell: relay.target, storage: noEstimate };
  return { sources, asked: () => relay.called.storageRoom };
};

const estimating = (estimate: () => Promise<StorageEstimate>): RoomSources => ({
  shell: new EventTarget(),
  storage: { estimate },
});

describe("the room the player's window reports", () => {
  it.each([
    ["the free bytes", { availableBytes: 5000000000 }, 5_000_000_000],
    ["none left", { availableBytes: 0 }, 0],
    ["no number", { availableBytes: "lots" }, null],
    ["a negative number", { availableBytes: -1 }, null],
    ["no bytes at all", {}, null],
    ["no object", 5000, null],
    ["nothing", null, null],
  ])("%s", async (_what, answer, expected) => {
    const { sources, asked } = shellAnswering(() => Promise.resolve(answer));
    expect(await availableBytes(sources)).toBe(expected);
    expect(asked()).toEqual(["query"]);
  });

  it("is unknown when the data folder cannot be asked", async () => {
    const { sources } = shellAnswering(() =>
      Promise.reject(new Error("the data folder cannot be asked")),
    );
    expect(await availableBytes(sources)).toBeNull();
  });

  it("answers questions asked together", async () => {
    const { sources, asked } = shellAnswering(() => Promise.resolve({ availableBytes: 7 }));
    expect(await Promise.all([availableBytes(sources), availableBytes(sources)])).toEqual([7, 7]);
    expect(asked()).toEqual(["query", "query"]);
  });

  it("is unknown when asking throws", async () => {
    const shell = new EventTarget();
    shell.dispatchEvent = () => {
      throw new Error("no window");
    };
    expect(await availableBytes({ shell, storage: noEstimate })).toBeNull();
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
    expect(await availableBytes({ shell: new EventTarget(), storage: {} })).toBeNull();
    expect(await availableBytes({})).toBeNull();
  });
});
