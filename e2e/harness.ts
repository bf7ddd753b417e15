// Starts the real executable under WebKitWebDriver and hands back a webdriverio session on it.
// Each player gets its own data folder (the web view's store follows the XDG folders), so tests
// start from empty storage unless they pass the folder of an earlier player to see a restart.

import { execFileSync, spawn, type ChildProcess } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { remote } from "webdriverio";
import { pidsUsingFolder, threadStacks, treePids } from "./process-tree";

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

/** Whether process `pid` still runs (a zombie left for its parent to reap counts as gone). */
function alive(pid: number): boolean {
  try {
    process.kill(pid, 0);
  } catch {
    return false;
  }
  try {
    return !/\) Z /.test(readFileSync(`/proc/${pid}/stat`, "utf8"));
  } catch {
    return false;
  }
}

export const AUTOMATION_BINARY = resolve(__dirname, "../build/rivo-player-automation");
export const PRODUCT_BINARY = resolve(__dirname, "../build/rivo-player");
export const STORAGE_PROBE_BINARY = resolve(__dirname, "../build/storage-probe");
export const ORIGIN = "rivo://player";

export interface PlayerSession {
  browser: WebdriverIO.Browser;
  dataDir: string;
  /** The WebDriver process; the player and WebKit's helpers run beneath it. */
  driverPid: number;
  stop(): Promise<void>;
}

export interface StartOptions {
  /** Storage folder; a fresh one when absent. */
  dataDir?: string;
  /** The executable to drive; the automation build unless a test says otherwise. */
  binary?: string;
  /** Variables added to the player's environment (undefined removes one). */
  env?: NodeJS.ProcessEnv;
}

/** Names the folder that holds this run's temporary folders (set up once per run). */
export const RUN_FOLDER_VARIABLE = "RIVO_E2E_RUN_FOLDER";

/** A fresh temporary folder inside this run's folder, named from `prefix`. */
export function newTempDir(prefix: string): string {
  return mkdtempSync(join(process.env[RUN_FOLDER_VARIABLE] ?? tmpdir(), prefix));
}

/** A fresh temporary folder for a player's storage. */
export function newDataDir(): string {
  return newTempDir("rivo-e2e-");
}

/**
 * Removes a folder that players used once nothing writes to it: WebKit's helpers may outlive the
 * player for a while and still be writing their caches, so they are waited for, then ended.
 */
export async function removeFolderOnceUnused(folder: string): Promise<void> {
  await endProcessesUsing(folder);
  rmSync(folder, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
}

/**
 * Gives the processes still using `folder` fifteen seconds to go, then ends them: WebKit's
 * storage closes its databases as it goes, and one ended early leaves its journal behind.
 */
async function endProcessesUsing(folder: string): Promise<void> {
  const using = () => pidsUsingFolder(folder).filter(alive);
  for (let attempt = 0; attempt < 150 && using().length > 0; attempt++) await sleep(100);
  for (const pid of using()) process.kill(pid, "SIGKILL");
  for (let attempt = 0; attempt < 50 && using().length > 0; attempt++) await sleep(100);
}

/** The temporary folder a player and its helpers are handed, inside its own folder. */
export function outerTempDir(dataDir: string): string {
  return join(dataDir, "tmp");
}

/**
 * The environment the toolkit and WebKit read: storage folders and a temporary folder inside the
 * player's own (so whatever a player leaves there goes with this run's folder). The renderer is
 * left to the player, as `make run` starts it; `extra` adds variables, and one given as
 * undefined is removed.
 */
export function playerEnvironment(
  dataDir: string,
  extra: NodeJS.ProcessEnv = {},
): NodeJS.ProcessEnv {
  mkdirSync(outerTempDir(dataDir), { recursive: true });
  const env: NodeJS.ProcessEnv = {
    ...process.env,
    TMPDIR: outerTempDir(dataDir),
    XDG_DATA_HOME: join(dataDir, "data"),
    XDG_CACHE_HOME: join(dataDir, "cache"),
    XDG_CONFIG_HOME: join(dataDir, "config"),
    ...extra,
  };
  for (const [name, value] of Object.entries(extra)) if (value === undefined) delete env[name];
  return env;
}

/** A port nothing listens on now, on the loopback address. */
export function freePort(): Promise<number> {
  return new Promise((done, fail) => {
    const server = createServer();
    server.once("error", fail);
    server.listen(0, "127.0.0.1", () => {
      const address = server.address();
      const port = typeof address === "object" && address ? address.port : 0;
      server.close(() => done(port));
    });
  });
}

async function waitForDriver(port: number, driver: ChildProcess): Promise<void> {
  for (let attempt = 0; attempt < 100; attempt++) {
    if (driver.exitCode !== null) throw new Error(`WebKitWebDriver exited (${driver.exitCode})`);
    try {
      const reply = await fetch(`http://127.0.0.1:${port}/status`);
      if (reply.ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error("WebKitWebDriver did not start");
}

/** Whether a player holds the application's name on this run's session bus. */
function nameHeld(): boolean {
  try {
    const answer = execFileSync(
      "gdbus",
      [
        "call",
        "--session",
        "--dest",
        "org.freedesktop.DBus",
        "--object-path",
        "/org/freedesktop/DBus",
        "--method",
        "org.freedesktop.DBus.NameHasOwner",
        "ruv.ovorodaviz.azediru",
      ],
      { timeout: 5000, stdio: ["ignore", "pipe", "ignore"] },
    );
    return answer.toString().includes("true");
  } catch {
    return false;
  }
}

/** What each process beneath the driver was doing, for a start whose session never came. */
function startReport(driverPid: number): string {
  const lines = treePids(driverPid).map((pid) => {
    const read = (name: string) => {
      try {
        return readFileSync(`/proc/${pid}/${name}`, "utf8");
      } catch {
        return "";
      }
    };
    const stat = read("stat");
    const state = stat.slice(stat.lastIndexOf(")") + 2, stat.lastIndexOf(")") + 3);
    const command = read("cmdline").split("\0").join(" ").trim().slice(0, 120);
    const line = `  ${pid} ${state} ${read("wchan")} ${command}`;
    return /rivo-player/.test(command) ? `${line}\n${threadStacks(pid)}` : line;
  });
  return [`name held on the bus: ${nameHeld()}`, ...lines].join("\n");
}

/** How long the driver may take to hand over a session before the start counts as failed. */
const SESSION_DEADLINE_MS = 45_000;

export async function startPlayer(options: StartOptions = {}): Promise<PlayerSession> {
  // A start whose driver never hands over a session is tried once more, with what every process
  // was doing said in the log; a second such start fails the test.
  try {
    return await startPlayerOnce(options);
  } catch (error) {
    if (!(error instanceof SessionNeverCame)) throw error;
    console.warn(`the player's session never came; starting again.\n${error.message}`);
    return await startPlayerOnce(options);
  }
}

class SessionNeverCame extends Error {}

async function startPlayerOnce(options: StartOptions): Promise<PlayerSession> {
  // A player still leaving holds the application's name: a start now would hand over to it and
  // the driver's session would never come. On a loaded machine its storage may take a while.
  for (let attempt = 0; attempt < 600 && nameHeld(); attempt++) await sleep(100);
  const dataDir = options.dataDir ?? newDataDir();
  const port = await freePort();
  const driver = spawn("WebKitWebDriver", [`--port=${port}`], {
    env: playerEnvironment(dataDir, options.env),
    stdio: ["ignore", "ignore", "pipe"],
  });
  let driverLog = "";
  driver.stderr?.on("data", (chunk: Buffer) => {
    driverLog = (driverLog + chunk.toString()).slice(-4000);
  });
  const endDriver = async () => {
    const started = treePids(driver.pid ?? 0);
    driver.kill("SIGKILL");
    for (const pid of started.filter(alive)) process.kill(pid, "SIGKILL");
    for (let attempt = 0; attempt < 50 && started.some(alive); attempt++) await sleep(100);
  };
  try {
    await waitForDriver(port, driver);
    let report = "";
    const watch = setTimeout(() => {
      report = startReport(driver.pid ?? 0);
      // Its children first: once the driver is gone they can no longer be found beneath it.
      for (const pid of treePids(driver.pid ?? 0).filter(alive)) process.kill(pid, "SIGKILL");
      driver.kill("SIGKILL");
    }, SESSION_DEADLINE_MS);
    const browser = await remote({
      hostname: "127.0.0.1",
      port,
      path: "/",
      logLevel: "silent",
      connectionRetryCount: 0,
      capabilities: {
        "webkitgtk:browserOptions": { binary: options.binary ?? AUTOMATION_BINARY, args: [] },
      } as WebdriverIO.Capabilities,
    })
      .catch((error: unknown) => {
        if (report === "") throw error;
        throw new SessionNeverCame(
          `no session within ${SESSION_DEADLINE_MS} ms:\n${report}\n${driverLog}`,
        );
      })
      .finally(() => clearTimeout(watch));
    await waitForStartPage(browser);
    return {
      browser,
      dataDir,
      driverPid: driver.pid ?? 0,
      async stop() {
        try {
          await browser.deleteSession();
        } catch {
          // The window closing with the session ends the process; the reply may never come.
        }
        // The player is the driver's child: one that outlives its driver (a session that did
        // not close) would hold the application's names on the bus for every later test.
        const started = treePids(driver.pid ?? 0);
        driver.kill("SIGTERM");
        await new Promise((r) => (driver.exitCode !== null ? r(null) : driver.once("exit", r)));
        // Fifteen seconds, as a loaded machine's storage needs to close its databases whole.
        for (let attempt = 0; attempt < 150 && started.some(alive); attempt++) await sleep(100);
        for (const pid of started.filter(alive)) process.kill(pid, "SIGKILL");
        // The network process may outlive the player, still holding its store: a restart on the
        // same folder waits for it.
        await endProcessesUsing(dataDir);
      },
    };
  } catch (error) {
    await endDriver();
    if (error instanceof SessionNeverCame) throw error;
    throw new Error(`could not start the player: ${String(error)}\n${driverLog}`);
  }
}

async function waitForStartPage(browser: WebdriverIO.Browser): Promise<void> {
  await browser.waitUntil(
    async () => (await browser.execute(() => document.readyState)) === "complete",
    { timeout: 15000, interval: 50 },
  );
  // The window grows to its configured inner size on its first frame.
  await browser.waitUntil(
    async () => (await browser.execute(() => innerWidth > 0 && innerHeight > 0)) === true,
    { timeout: 5000, interval: 50 },
  );
}

/** Runs an async script body in the page and returns its (JSON-able) result; page errors throw. */
export async function inPage<T>(browser: WebdriverIO.Browser, body: string): Promise<T> {
  const script = new Function(
    "done",
    `(async () => { ${body} })().then((value) => done({ value }), (e) => done({ error: String(e) }));`,
  ) as (done: (result: unknown) => void) => void;
  const result = (await browser.executeAsync(script)) as { value?: T; error?: string };
  if (result.error !== undefined) throw new Error(`in page: ${result.error}`);
  return result.value as T;
}
