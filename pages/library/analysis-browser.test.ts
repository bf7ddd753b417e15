import { afterEach, describe, expect, it, vi } from "vitest";
import { createFileMeasure } from "./analysis-browser";
import type { AudioAnalysis } from "./audio-meter";

const ANALYSIS = { loudnessLufs: -14, truePeakDbtp: -1, peaks: [0.5] } as unknown as AudioAnalysis;

/** A stand-in measuring worker that answers every WAV at once. */
class FakeWorker {
  static made: FakeWorker[] = [];
  onmessage: ((event: MessageEvent) => void) | null = null;
  onerror: ((event: ErrorEvent) => void) | null = null;
  terminated = false;
  constructor() {
    FakeWorker.made.push(this);
  }
  postMessage() {
    queueMicrotask(() => this.onmessage?.({ data: { ok: true, value: ANALYSIS } } as MessageEvent));
  }
  terminate() {
    this.terminated = true;
  }
}

afterEach(() => {
  vi.useRealTimers();
  FakeWorker.made = [];
});

describe("a measuring worker", () => {
  it("is kept while tracks follow each other and ended once it has had none for a while", async () => {
    vi.useFakeTimers();
    const measure = createFileMeasure(5_000, () => new FakeWorker() as unknown as Worker);
    const file = new Blob(["RIFF"]);
    expect(await measure(file, 60)).toBe(ANALYSIS);
    await vi.advanceTimersByTimeAsync(4_000);
    expect(await measure(file, 60)).toBe(ANALYSIS);
    await vi.advanceTimersByTimeAsync(4_999);
    expect(FakeWorker.made.map((w) => w.terminated)).toEqual([false]);
    await vi.advanceTimersByTimeAsync(1);
    expect(FakeWorker.made.map((w) => w.terminated)).toEqual([true]);
    // The next track starts a worker of its own.
    expect(await measure(file, 60)).toBe(ANALYSIS);
    expect(FakeWorker.made.map((w) => w.terminated)).toEqual([true, false]);
  });
});
