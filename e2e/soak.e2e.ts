// A session of many short plays and gaps, run by the real engine in the real web view with
// nobody pressing anything: it must reach its end with no stall and no start left refused.
// Runs long: some four minutes of plays and gaps.
import { resolve } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { startPlayer, type PlayerSession } from "./harness";
import { treeResidentMiB } from "./process-tree";
import { runSoak } from "./soak";

const BENCH_BINARY = resolve(__dirname, "../build/bench-player");
let session: PlayerSession | null = null;

afterEach(async () => {
  await session?.stop();
  session = null;
});

describe("a long session left to itself", () => {
  it(
    "plays 3 tracks of 3 s with 1 s gaps for 20 rounds to the end",
    { timeout: 420_000 },
    async () => {
      session = await startPlayer({ binary: BENCH_BINARY });
      const { browser } = session;
      const before = treeResidentMiB(session.driverPid);
      const figures = await runSoak(browser, { tracks: 3, seconds: 3, gap: 1, rounds: 20 });
      const after = treeResidentMiB(session.driverPid);
      console.log("soak:", JSON.stringify({ ...figures, memoryMiB: [before, after] }));
      expect(figures).toMatchObject({
        complete: true,
        endedPlays: 60,
        stalls: 0,
        skippedTracks: 0,
      });
    },
  );
});
