import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { PROBE_TIMEOUT_MS, probeDuration, type ProbeElement } from "./probe";
import { audioFile, testLibrary } from "../testing/library-fakes";
import type { Library } from "./library";

type Reaction = { kind: "metadata"; duration: number } | { kind: "error" } | { kind: "silent" };

/** A detached audio element that reacts to its source as the test's table says. */
class FakeAudio implements ProbeElement {
  static reactions = new Map<string, Reaction>();
  static released: string[] = [];
  preload = "";
  duration = Number.NaN;
  private listeners = new Map<string, () => void>();
  private source = "";

  get src() {
    return this.source;
  }
  set src(url: string) {
    this.source = url;
    const reaction = FakeAudio.reactions.get(url) ?? { kind: "silent" };
    queueMicrotask(() => {
      if (reaction.kind === "metadata") {
        this.duration = reaction.duration;
        this.listeners.get("loadedmetadata")?.();
      } else if (reaction.kind === "error") this.listeners.get("error")?.();
    });
  }
  addEventListener(type: string, listener: () => void) {
    this.listeners.set(type, listener);
  }
  removeEventListener(type: string) {
    this.listeners.delete(type);
  }
  removeAttribute(name: string) {
    if (name === "src") FakeAudio.released.push(this.source);
  }
}

const createAudio = () => new FakeAudio();

let library: Library;

beforeEach(() => {
  library = testLibrary();
  FakeAudio.reactions.clear();
  FakeAudio.released = [];
});
afterEach(() => vi.useRealTimers());

describe("probeDuration", () => {
  it.each([
    [{ kind: "metadata", duration: 59.5 } as const, 59.5],
    [{ kind: "metadata", duration: 0 } as const, 0],
  ])("gives the duration the metadata reports (%j)", async (reaction, seconds) => {
    FakeAudio.reactions.set("blob:a", reaction);
    await expect(probeDuration("blob:a", { createAudio })).resolves.toBe(seconds);
    expect(FakeAudio.released).toEqual(["blob:a"]);
  });

  it.each([
    ["an error", { kind: "error" } as const],
    ["an endless stream", { kind: "metadata", duration: Infinity } as const],
    ["an unknown length", { kind: "metadata", duration: Number.NaN } as const],
  ])("fails on %s", async (_case, reaction) => {
    FakeAudio.reactions.set("blob:a", reaction);
    await expect(probeDuration("blob:a", { createAudio })).rejects.toThrow();
  });

  it("gives up when the element never answers, at the time limit and not before", async () => {
    vi.useFakeTimers();
    let outcome = "pending";
    probeDuration("blob:silent", { createAudio }).then(
      () => (outcome = "resolved"),
      () => (outcome = "failed"),
    );
    await vi.advanceTimersByTimeAsync(PROBE_TIMEOUT_MS - 1);
    expect(outcome).toBe("pending");
    await vi.advanceTimersByTimeAsync(1);
    expect(outcome).toBe("failed");
    expect(FakeAudio.released).toEqual(["blob:silent"]);
  });
});

describe("a folder with a probe that never settles", () => {
  it("becomes a playlist without that file once the probe gives up", async () => {
    vi.useFakeTimers();
    const files = ["1 Warm-up.mp3", "2 Stuck.mp3", "3 Floor.mp3"].map((name) => audioFile(name));
    const revoked: string[] = [];
    const services = {
      makeUrl: (file: File) => `blob:${file.name}`,
      revokeUrl: (url: string) => void revoked.push(url),
      probe: (url: string) => probeDuration(url, { createAudio, timeoutMs: 1000 }),
      now: () => new Date(0),
    };
    FakeAudio.reactions.set("blob:1 Warm-up.mp3", { kind: "metadata", duration: 30 });
    FakeAudio.reactions.set("blob:3 Floor.mp3", { kind: "metadata", duration: 90 });

    const imported = library.imports.importFolderAsPlaylist("Level 3", files, "Level 3", services);
    await vi.advanceTimersByTimeAsync(999);
    expect(library.savedPlaylists.value).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    await imported;
    expect(library.savedPlaylists.value.map((p) => p.tracks.map((t) => t.fileName))).toEqual([
      ["1 Warm-up.mp3", "3 Floor.mp3"],
    ]);
    expect(revoked).toEqual(["blob:2 Stuck.mp3"]);
  });
});
