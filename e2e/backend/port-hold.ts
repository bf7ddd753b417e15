// The test build's pages call the stand-in backend on one fixed port, so only one test file at a
// time on this machine may have players of that build or a stand-in there, whichever run it
// belongs to: a file holds the port for its whole run, and a file beside it waits its turn.
import { spawn } from "node:child_process";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { afterAll, beforeAll } from "vitest";
import { STAND_IN_PORT } from "./server";

/** Long enough for every other file of the port, of this run and one beside it, to run first. */
const LONGEST_WAIT_MS = 20 * 60_000;

/** Registers the hold; call at the top of the file, before any hook that starts a player. */
export function holdStandInPort(): void {
  const lockFile = join(tmpdir(), `rivo-stand-in-${STAND_IN_PORT}.lock`);
  // The system's own lock, held by a child that ends when this worker does (its input closes), so
  // no hold outlives the file that took it.
  let holder: ReturnType<typeof spawn> | null = null;
  beforeAll(async () => {
    holder = spawn("flock", ["--exclusive", lockFile, "sh", "-c", "echo held; cat >/dev/null"], {
      stdio: ["pipe", "pipe", "inherit"],
    });
    const child = holder;
    await new Promise<void>((held, fail) => {
      const timer = setTimeout(
        () => fail(new Error(`the stand-in's port stayed held (${lockFile}) for 20 minutes`)),
        LONGEST_WAIT_MS,
      );
      createInterface({ input: child.stdout! }).once("line", () => {
        clearTimeout(timer);
        held();
      });
      child.once("exit", (code) => {
        clearTimeout(timer);
        fail(new Error(`flock ended with ${code} before it held ${lockFile}`));
      });
    });
  }, LONGEST_WAIT_MS + 60_000);
  afterAll(() => {
    holder?.stdin?.end();
    holder?.kill();
  });
}
