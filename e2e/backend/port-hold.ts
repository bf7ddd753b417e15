// The test build's pages call the stand-in backend on one fixed port, so only one test file at a
// time may have players of that build or a stand-in there: a file holds the port for its whole
// run, and a file beside it waits its turn.
import { mkdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll } from "vitest";
import { RUN_FOLDER_VARIABLE } from "../harness";

/** Long enough for every other file of the port to run first. */
const LONGEST_WAIT_MS = 15 * 60_000;

/** Registers the hold; call at the top of the file, before any hook that starts a player. */
export function holdStandInPort(): void {
  const lock = join(process.env[RUN_FOLDER_VARIABLE] ?? tmpdir(), "stand-in-port.lock");
  beforeAll(async () => {
    const since = Date.now();
    for (;;) {
      try {
        // Making a folder either succeeds or finds it there: no two files can both take it.
        mkdirSync(lock);
        writeFileSync(join(lock, "held-by"), String(process.pid));
        return;
      } catch (error) {
        if ((error as NodeJS.ErrnoException).code !== "EEXIST") throw error;
      }
      if (Date.now() - since > LONGEST_WAIT_MS) {
        throw new Error(`the stand-in's port stayed held (${lock}) for 15 minutes`);
      }
      await new Promise((r) => setTimeout(r, 200));
    }
  }, LONGEST_WAIT_MS + 60_000);
  afterAll(() => rmSync(lock, { recursive: true, force: true }));
}
