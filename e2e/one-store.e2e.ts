// One player per data store. A second start that cannot hand over through the session bus (none,
// or another one) finds the store locked: it says so, opens nothing of it and ends, and the first
// player keeps its data.
import { spawn } from "node:child_process";
import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { newDataDir, playerEnvironment, STORAGE_PROBE_BINARY } from "./harness";
import { launch, launchAtOnce, pressKey, pressUntilExit, run, waitForPixel } from "./desktop";
import { treePids } from "./process-tree";

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));
const SENTENCE = "RIVO Player is already open on this computer.";
// The probe page paints blue on its first start and green once it reads an earlier write.
const painted = (c: string) => ["#0000ff", "#00ff00", "#ff0000"].includes(c);

async function windowOf(pid: number): Promise<string> {
  for (let attempt = 0; attempt < 150; attempt++) {
    const windows = await run("xdotool", ["search", "--onlyvisible", "--pid", String(pid)]);
    const found = windows.split("\n").filter(Boolean).at(-1);
    if (found) return found;
    await sleep(100);
  }
  return "";
}

/** The probe's own process beneath `root` (itself, or under the bus session's daemon). */
async function secondPlayer(root: number): Promise<number> {
  for (let attempt = 0; attempt < 150; attempt++) {
    const found = [root, ...treePids(root)].find((pid) =>
      commandOf(pid).startsWith(STORAGE_PROBE_BINARY),
    );
    if (found) return found;
    await sleep(100);
  }
  return 0;
}

describe("a second start on the same data folder", () => {
  it.each([
    ["without a session bus", [], { DBUS_SESSION_BUS_ADDRESS: "disabled:" }],
    ["on another session bus", ["dbus-run-session", "--"], {}],
  ])("%s says the player is open and never opens the store", async (_how, prefix, extra) => {
    const dataDir = newDataDir();
    const first = await launch(STORAGE_PROBE_BINARY, dataDir);
    try {
      expect(await waitForPixel(first, 400, 300, painted)).toBe("#0000ff");

      const [command, ...args] = [...prefix, STORAGE_PROBE_BINARY];
      const second = spawn(command!, args, {
        env: { ...playerEnvironment(dataDir), ...extra },
        stdio: ["ignore", "ignore", "pipe"],
      });
      let stderr = "";
      second.stderr.on("data", (chunk: Buffer) => (stderr += chunk.toString()));
      const exited = new Promise<number | null>((done) =>
        second.once("exit", (code, signal) => {
          if (signal) stderr += `ended by ${signal}`;
          done(code);
        }),
      );
      // The player itself: the bus session's daemon stands between when there is one, and the
      // first player must not be taken for it while the second is still starting.
      const window = await windowOf(await secondPlayer(second.pid ?? 0));
      expect(window).not.toBe("");
      for (let attempt = 0; attempt < 50 && !stderr.includes(SENTENCE); attempt++) await sleep(100);
      expect(stderr.split("\n")).toContain(`rivo-player: ${SENTENCE}`);
      // Its message stands alone: no web view, so none of WebKit's helpers.
      const helpers = treePids(second.pid ?? 0).filter((pid) => /WebKit/.test(commandOf(pid)));
      expect(helpers).toEqual([]);

      // Return answers the message once its window has the focus.
      expect(await pressUntilExit({ child: second, window, exited }, "Return"), stderr).toBe(75);
      expect(first.child.exitCode).toBeNull();
    } finally {
      expect(await pressUntilExit(first, "ctrl+q")).toBe(0);
    }
    const again = await launch(STORAGE_PROBE_BINARY, dataDir);
    expect(await waitForPixel(again, 400, 300, painted)).toBe("#00ff00");
    expect(await pressUntilExit(again, "ctrl+q")).toBe(0);
  });
});

describe("a start while the last player is closing", () => {
  it("opens its own window once that player has let go, with the data it kept", async () => {
    const dataDir = newDataDir();
    const first = await launch(STORAGE_PROBE_BINARY, dataDir);
    expect(await waitForPixel(first, 400, 300, painted)).toBe("#0000ff");
    // A closing player waits for WebKit's helpers to end; one held up keeps it closing for a
    // while, as a busy disk would.
    const helpers = treePids(first.child.pid ?? 0).filter((pid) =>
      /WebKitNetworkProcess/.test(commandOf(pid)),
    );
    expect(helpers).not.toEqual([]);
    for (const pid of helpers) process.kill(pid, "SIGSTOP");
    try {
      await pressKey(first, "ctrl+q");
      let gone = false;
      for (let attempt = 0; attempt < 300 && !gone; attempt++) {
        const shown = await run("xdotool", [
          "search",
          "--onlyvisible",
          "--pid",
          String(first.child.pid),
        ]);
        gone = shown === "";
        if (!gone) await sleep(20);
      }
      expect(gone, "the window never closed").toBe(true);
      expect(first.child.exitCode, "the first player is still closing").toBeNull();
      // Started again at once: a hand-over to the closing player would open nothing.
      const again = await launchAtOnce(STORAGE_PROBE_BINARY, dataDir);
      expect(await waitForPixel(again, 400, 300, painted, 30000)).toBe("#00ff00");
      expect(await pressUntilExit(again, "ctrl+q")).toBe(0);
    } finally {
      for (const pid of helpers) {
        try {
          process.kill(pid, "SIGCONT");
        } catch {
          // Already gone.
        }
      }
    }
    await first.exited;
  });
});

/** A process's command line; empty for one that has already gone. */
function commandOf(pid: number): string {
  try {
    return readFileSync(`/proc/${pid}/cmdline`, "utf8");
  } catch {
    return "";
  }
}
