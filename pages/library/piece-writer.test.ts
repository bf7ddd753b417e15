import { IDBFactory } from "fake-indexeddb";
import { afterEach, describe, expect, it, vi } from "vitest";
import { createLocalDatabase } from "./database";
import { workerPieceWriter } from "./piece-writer";
import type { PieceWorkerAnswer, PieceWorkerRequest } from "./piece-worker";

type Reply = (request: PieceWorkerRequest) => PieceWorkerAnswer | null;

/** A stand-in for the storing worker: answers each piece as `reply` says (null: never). */
function fakeWorkers(reply: Reply) {
  const made: FakeWorker[] = [];
  class FakeWorker {
    onmessage: ((event: MessageEvent<PieceWorkerAnswer>) => void) | null = null;
    onerror: ((event: ErrorEvent) => void) | null = null;
    terminated = false;
    received: PieceWorkerRequest[] = [];
    constructor() {
      made.push(this);
    }
    postMessage(request: PieceWorkerRequest) {
      this.received.push(request);
      const answer = reply(request);
      if (answer) queueMicrotask(() => this.onmessage?.({ data: answer } as MessageEvent));
    }
    terminate() {
      this.terminated = true;
    }
  }
  vi.stubGlobal("Worker", FakeWorker);
  return made;
}

afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

const track = (id: string, bytes: string) => ({
  id,
  title: id,
  fileName: `${id}.wav`,
  durationSeconds: 30,
  uploadedAt: "2024-05-01T09:30:00.000Z",
  file: new File([bytes], `${id}.wav`, { type: "audio/wav" }),
});

describe("storing a track's pieces in a worker of its own", () => {
  it("hands every piece to one worker per track and ends it before the copy is read back", async () => {
    // The stand-in stores nothing, so the page's read-back finds no copy: the track is not kept.
    const workers = fakeWorkers((request) => ({ ticket: request.ticket, ok: true }));
    const database = createLocalDatabase({
      indexedDB: () => new IDBFactory(),
      logWriteFailure: () => {},
      audioPieceBytes: 4,
      pieceWriter: workerPieceWriter("rivo-player-db"),
    });
    await expect(database.saveQueue([track("a", "abcdefghij"), track("b", "xy")])).rejects.toThrow(
      "Audio not kept",
    );
    expect(workers.map((w) => w.received.map((r) => [r.value.id, r.start, r.end]))).toEqual([
      [
        ["a/piece/1", 4, 8],
        ["a/piece/2", 8, 10],
        ["a", 0, 4],
      ],
      [["b", 0, 2]],
    ]);
    expect(workers.every((w) => w.terminated)).toBe(true);
  });

  it.each<[string, Reply, string | null]>([
    [
      "a refusal fails the write with the worker's reason",
      (r) => ({
        ticket: r.ticket,
        ok: false,
        error: "QuotaExceededError: full",
        errorName: "QuotaExceededError",
      }),
      "full",
    ],
    [
      "a worker that never answers is replaced by the page, which stores the track",
      () => null,
      null,
    ],
  ])("%s", async (_case, reply, failure) => {
    fakeWorkers(reply);
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const database = createLocalDatabase({
      indexedDB: () => new IDBFactory(),
      logWriteFailure: () => {},
      pieceWriter: workerPieceWriter("rivo-player-db", 1000),
    });
    const saved = database.saveQueue([track("a", "abc")]);
    const outcome = saved.then(
      () => null,
      (error: unknown) => String((error as { causes?: unknown[] }).causes?.[0] ?? error),
    );
    await vi.advanceTimersByTimeAsync(1500);
    vi.useRealTimers();
    const result = await outcome;
    if (failure === null) expect(result).toBeNull();
    else expect(result).toContain(failure);
  });

  it("gives an ended worker three seconds to let go of its pieces; one never started, none", async () => {
    vi.useFakeTimers();
    fakeWorkers((request) => ({ ticket: request.ticket, ok: true }));
    const writers = workerPieceWriter("rivo-player-db");
    const unused = writers();
    expect(unused.close()).toBeUndefined();
    const writer = writers();
    const value = { id: "a", fileName: "a.wav", fileType: "audio/wav", size: 2, storedAt: "" };
    await writer.store({} as IDBDatabase, { file: new Blob(["ab"]), start: 0, end: 2, value });
    let gone = false;
    void Promise.resolve(writer.close()).then(() => (gone = true));
    await vi.advanceTimersByTimeAsync(2_999);
    expect(gone).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(gone).toBe(true);
  });
});
