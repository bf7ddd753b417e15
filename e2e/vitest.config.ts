import { readFileSync, readdirSync } from "node:fs";
import { availableParallelism } from "node:os";
import { join } from "node:path";
import { defineConfig } from "vitest/config";
import LongFirst from "./long-first";

// End-to-end tests drive the real executable, with generous timeouts. A whole run comes in two
// passes (scripts/e2e): first the files that may share the machine, side by side in workers that
// each have their own X server and session bus; then, one at a time, the files that must have it to
// themselves. A file says so in a line of its opening comment that begins "Runs alone:".
const ALONE = /^\/\/ Runs alone:/m;
const pass = process.env.RIVO_E2E_PASS;

function filesOf(alone: boolean): string[] {
  return readdirSync("e2e")
    .filter((name) => name.endsWith(".e2e.ts"))
    .filter((name) => ALONE.test(readFileSync(join("e2e", name), "utf8")) === alone)
    .map((name) => `e2e/${name}`);
}

// Each player is several processes (the shell, WebKit's web and network processes, the driver),
// mostly waiting on its page's timers: two and a half cores each keep the players of side-by-side
// files from starving one another.
const sideBySide = Math.max(1, Math.min(6, Math.floor(availableParallelism() / 2.5)));

export default defineConfig({
  test: {
    include:
      pass === "together" ? filesOf(false) : pass === "alone" ? filesOf(true) : ["e2e/**/*.e2e.ts"],
    globalSetup: ["e2e/global-setup.ts"],
    setupFiles: ["e2e/own-desktop-setup.ts"],
    environment: "node",
    pool: "forks",
    sequence: { sequencer: LongFirst },
    fileParallelism: pass === "together",
    maxWorkers: pass === "together" ? sideBySide : 1,
    testTimeout: 120_000,
    hookTimeout: 60_000,
  },
});
