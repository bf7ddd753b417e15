import { describe, expect, it } from "vitest";
import type { EventData, EventName, MethodArguments, MethodName } from "../desktop/shell-bridge";
import type { RenderPlan } from "./export-plan";
import { PIECE_BYTES, runExport, type ExportJob, type ExportPort } from "./export-run";

const plan = (fileName: string): RenderPlan => ({
  trackId: fileName,
  fileName,
  format: "mp3",
  startSeconds: 1,
  endSeconds: 30,
  rate: 1.1,
  gainDb: -2,
  fadeOutSeconds: 3,
  startBeep: true,
  playsSeconds: 27.36,
});

const job = (fileName: string, bytes: number): ExportJob => ({
  plan: plan(fileName),
  audio: new Blob([new Uint8Array(bytes).fill(7)]),
  title: fileName,
});

type Finish = EventData["exportFinished"]["error"];

/** A shell that takes pieces and writes each routine as `outcomes` says, in order. */
function fakeShell(options: { outcomes?: Finish[]; refuse?: string; refusePiece?: boolean } = {}) {
  const listeners = new Map<string, Set<(data: unknown) => void>>();
  const emit = <E extends EventName>(event: E, data: EventData[E]) =>
    [...(listeners.get(event) ?? [])].forEach((listener) => listener(data));
  const orders: MethodArguments["exportRoutine"][] = [];
  const received = new Map<string, number[]>();
  let jobs = 0;
  let inMemory = 0;
  let mostInMemory = 0;
  const port: ExportPort = {
    bridge: {
      call<M extends MethodName>(method: M, argument: MethodArguments[M]) {
        if (method === "exportFolder") return Promise.resolve({ name: "STICK" });
        if (options.refuse) return Promise.resolve({ refused: options.refuse });
        orders.push(argument as MethodArguments["exportRoutine"]);
        const id = `job-${++jobs}`;
        received.set(id, []);
        return Promise.resolve({ job: id });
      },
      on<E extends EventName>(event: E, listener: (data: EventData[E]) => void) {
        const set = listeners.get(event) ?? new Set();
        listeners.set(event, set);
        const held = listener as (data: unknown) => void;
        set.add(held);
        return () => set.delete(held);
      },
    },
    async sendPiece(id, bytes) {
      inMemory += bytes.byteLength;
      mostInMemory = Math.max(mostInMemory, inMemory);
      await Promise.resolve();
      inMemory -= bytes.byteLength;
      if (options.refusePiece) {
        queueMicrotask(() =>
          emit("exportFinished", {
            job: id,
            error: "write_failed",
            message: "no room",
            seconds: 0,
          }),
        );
        throw new Error("refused");
      }
      const pieces = received.get(id)!;
      pieces.push(bytes.byteLength);
      const order = orders[Number(id.slice(4)) - 1]!;
      if (pieces.reduce((a, b) => a + b, 0) === order.audioBytes) {
        const error = options.outcomes?.[Number(id.slice(4)) - 1] ?? "none";
        queueMicrotask(() => {
          emit("exportProgress", { job: id, share: 0.5 });
          emit("exportFinished", { job: id, error, message: "", seconds: 27.36 });
        });
      }
    },
    after: () => () => {},
  };
  return { port, orders, received, mostInMemory: () => mostInMemory };
}

describe("an export through the shell", () => {
  it("orders each routine with its settings and hands its audio over in bounded pieces", async () => {
    const shell = fakeShell();
    const shares: number[] = [];
    const outcome = await runExport(
      shell.port,
      [job("Floor.mp3", 2.5 * PIECE_BYTES), job("Beam.mp3", 10)],
      (share) => shares.push(share),
    );
    expect(outcome).toEqual({ ok: true, written: ["Floor.mp3", "Beam.mp3"] });
    expect(shell.orders[0]).toEqual({
      fileName: "Floor.mp3",
      format: "mp3",
      startSeconds: 1,
      endSeconds: 30,
      rate: 1.1,
      gainDb: -2,
      fadeOutSeconds: 3,
      startBeep: true,
      audioBytes: 2.5 * PIECE_BYTES,
    });
    expect(shell.received.get("job-1")).toEqual([PIECE_BYTES, PIECE_BYTES, PIECE_BYTES / 2]);
    expect(shell.mostInMemory()).toBeLessThanOrEqual(PIECE_BYTES);
    // The playlist's bar: each routine's share of the whole, never going back.
    expect(shares).toEqual([0, 0.25, 0.5, 0.75, 1]);
  });

  it.each<{ name: string; outcomes: Finish[]; written: string[]; problem: string }>([
    { name: "full at the first", outcomes: ["folder_full"], written: [], problem: "folder_full" },
    {
      name: "pulled out at the second",
      outcomes: ["none", "folder_gone"],
      written: ["A.mp3"],
      problem: "folder_gone",
    },
  ])("stops at the first routine that fails: $name", async ({ outcomes, written, problem }) => {
    const shell = fakeShell({ outcomes });
    const outcome = await runExport(
      shell.port,
      [job("A.mp3", 5), job("B.mp3", 5), job("C.mp3", 5)],
      () => {},
    );
    expect(outcome).toMatchObject({ ok: false, written, problem });
    expect(shell.orders.length).toBe(written.length + 1);
  });

  it("says what the shell refused the order for", async () => {
    const outcome = await runExport(
      fakeShell({ refuse: "folder_gone" }).port,
      [job("A.mp3", 5)],
      () => {},
    );
    expect(outcome).toMatchObject({ ok: false, problem: "folder_gone", written: [] });
  });

  it("takes the shell's word when a piece is refused", async () => {
    const outcome = await runExport(
      fakeShell({ refusePiece: true }).port,
      [job("A.mp3", 5)],
      () => {},
    );
    expect(outcome).toMatchObject({ ok: false, problem: "write_failed" });
  });

  it("sends nothing for a routine without audio", async () => {
    const shell = fakeShell();
    const outcome = await runExport(shell.port, [job("A.mp3", 0)], () => {});
    expect(outcome).toMatchObject({ ok: false, problem: "unreadable" });
    expect(shell.orders).toEqual([]);
  });
});
