// Runs a player executable as a user would, without WebDriver: keys and pixels go through the X
// server (xdotool, ImageMagick's import).

import { spawn, type ChildProcess } from "node:child_process";
import { playerEnvironment } from "./harness";
import { threadStacks, treePids } from "./process-tree";

export interface DesktopPlayer {
  child: ChildProcess;
  window: string;
  exited: Promise<number | null>;
}

/** A player this module started, whose output it keeps. */
export interface LaunchedPlayer extends DesktopPlayer {
  /** What the process has written to its standard output and error so far (the last 16 KB). */
  output(): string;
}

/** Runs a helper program; one that hangs (an X call waiting on a window) is stopped after 5 s. */
export function run(command: string, args: string[]): Promise<string> {
  return new Promise((done) => {
    const child = spawn(command, args, { stdio: ["ignore", "pipe", "ignore"], timeout: 5000 });
    let out = "";
    child.stdout.on("data", (chunk: Buffer) => (out += chunk.toString()));
    child.once("exit", () => done(out.trim()));
    child.once("error", () => done(""));
  });
}

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

/** The visible window of process `pid` named "RIVO Player", or "" while there is none. */
async function windowOf(pid: number | undefined): Promise<string> {
  // Each window's process asked for itself: xdotool's own --pid search can answer another
  // player's window while this one's is still appearing.
  const named = await run("xdotool", ["search", "--onlyvisible", "--name", "^RIVO Player$"]);
  for (const window of named.split("\n").filter(Boolean)) {
    if ((await run("xdotool", ["getwindowpid", window])) === String(pid)) return window;
  }
  return "";
}

/**
 * The player window of a process beneath `root` (a WebDriver session's driver): other players'
 * windows may still stand on the same screen.
 */
export async function windowBeneath(root: number): Promise<string> {
  const pids = new Set(treePids(root).map(String));
  const named = await run("xdotool", ["search", "--onlyvisible", "--name", "^RIVO Player$"]);
  for (const window of named.split("\n").filter(Boolean)) {
    if (pids.has(await run("xdotool", ["getwindowpid", window]))) return window;
  }
  return "";
}

const APPLICATION_ID = "ruv.ovorodaviz.azediru";

/** Asks the session bus itself about the application's name. */
function askBus(method: string): Promise<string> {
  return run("gdbus", [
    "call",
    "--session",
    "--dest",
    "org.freedesktop.DBus",
    "--object-path",
    "/org/freedesktop/DBus",
    "--method",
    `org.freedesktop.DBus.${method}`,
    APPLICATION_ID,
  ]);
}

/** Whether a player still holds the application's name on the session bus. */
async function applicationRunning(): Promise<boolean> {
  return (await askBus("NameHasOwner")).includes("true");
}

async function stopApplicationOwner(): Promise<void> {
  const answer = await askBus("GetConnectionUnixProcessID");
  const pid = Number(/uint32 (\d+)/.exec(answer)?.[1] ?? 0);
  if (pid > 0) process.kill(pid, "SIGKILL");
  for (let attempt = 0; attempt < 50 && (await applicationRunning()); attempt++) await sleep(100);
}

/**
 * Waits until no player holds the application's name on the session bus: a start meanwhile would
 * hand over to the one still leaving. One left behind by a test that failed half-way goes.
 */
export async function untilApplicationFree(): Promise<void> {
  for (let attempt = 0; attempt < 100 && (await applicationRunning()); attempt++) await sleep(100);
  if (await applicationRunning()) await stopApplicationOwner();
}

/**
 * Starts `binary` and waits for its window named "RIVO Player". The product is one player per
 * session: a start while an earlier test's player is still leaving would hand over to it, so this
 * one waits until the name is free. `env` adds variables (undefined removes one).
 */
export async function launch(
  binary: string,
  dataDir: string,
  env: NodeJS.ProcessEnv = {},
): Promise<LaunchedPlayer> {
  // A start that shows no window is said in the log with where its threads stood, and tried
  // once more; a second such start fails the test.
  try {
    return await launchOnce(binary, dataDir, env);
  } catch (error) {
    if (!(error instanceof NoWindow)) throw error;
    console.warn(`${error.message}\nstarting again.`);
    return await launchOnce(binary, dataDir, env);
  }
}

class NoWindow extends Error {}

/**
 * Starts the player at once, as a coach would start it again right after a quit: without waiting
 * for a closing player to let go of the application's name, and without a second try.
 */
export function launchAtOnce(binary: string, dataDir: string): Promise<LaunchedPlayer> {
  return launchOnce(binary, dataDir, {}, false);
}

async function launchOnce(
  binary: string,
  dataDir: string,
  env: NodeJS.ProcessEnv,
  afterTheLast = true,
): Promise<LaunchedPlayer> {
  if (afterTheLast) await untilApplicationFree();
  const child = spawn(binary, [], {
    env: playerEnvironment(dataDir, env),
    stdio: ["ignore", "pipe", "pipe"],
  });
  let written = "";
  const keep = (chunk: Buffer) => (written = (written + chunk.toString()).slice(-16384));
  child.stdout?.on("data", keep);
  child.stderr?.on("data", keep);
  const output = () => written;
  const exited = new Promise<number | null>((done) => child.once("exit", (code) => done(code)));
  // A first start on a fresh folder builds the toolkit's caches; a loaded machine takes its time.
  for (let attempt = 0; attempt < 300 && child.exitCode === null; attempt++) {
    const window = await windowOf(child.pid);
    if (window) return { child, window, exited, output };
    await sleep(100);
  }
  const ended = child.exitCode;
  const stacks = ended === null ? threadStacks(child.pid ?? 0) : "";
  child.kill("SIGKILL");
  throw new NoWindow(
    `no window from ${binary} (${ended === null ? "still running" : `ended with ${ended}`}):\n${written}\n${stacks}`,
  );
}

/** Types a key chord into the window through the X test extension, as a keyboard would. */
export async function pressKey(player: DesktopPlayer, key: string): Promise<void> {
  await run("xdotool", ["windowfocus", player.window]);
  await run("xdotool", ["key", "--clearmodifiers", key]);
}

/**
 * The colour of one pixel of the window, as "#rrggbb", read off the screen where the window is
 * now (a capture of the window itself can fail while the toolkit is still settling it).
 */
export async function pixel(player: DesktopPlayer, x: number, y: number): Promise<string> {
  const window = (await windowOf(player.child.pid)) || player.window;
  const geometry = await run("xdotool", ["getwindowgeometry", "--shell", window]);
  const left = Number(/X=(-?\d+)/.exec(geometry)?.[1] ?? 0);
  const top = Number(/Y=(-?\d+)/.exec(geometry)?.[1] ?? 0);
  const crop = `1x1+${left + x}+${top + y}`;
  const text = await run("import", ["-window", "root", "-crop", crop, "-depth", "8", "txt:-"]);
  return (/#[0-9A-Fa-f]{6}/.exec(text)?.[0] ?? "").toLowerCase();
}

/**
 * Presses `key` until the process ends (an X server without a window manager may not have given
 * the window the keyboard yet), then answers its exit status; null if it never ends.
 */
export async function pressUntilExit(player: DesktopPlayer, key: string): Promise<number | null> {
  for (let attempt = 0; attempt < 5; attempt++) {
    await pressKey(player, key);
    const outcome = await Promise.race([player.exited, sleep(2000).then(() => "waiting" as const)]);
    if (outcome !== "waiting") return outcome;
  }
  return exitStatus(player, 1000);
}

/** Waits for the process to end; kills it and answers null after `ms`. */
export async function exitStatus(player: DesktopPlayer, ms = 10000): Promise<number | null> {
  const timeout = sleep(ms).then(() => "timeout" as const);
  const outcome = await Promise.race([player.exited, timeout]);
  if (outcome !== "timeout") return outcome;
  player.child.kill("SIGKILL");
  return null;
}

export async function waitForPixel(
  player: DesktopPlayer,
  x: number,
  y: number,
  accept: (colour: string) => boolean,
  ms = 15000,
): Promise<string> {
  let colour = "";
  for (const start = Date.now(); Date.now() - start < ms; await sleep(200)) {
    colour = await pixel(player, x, y);
    if (accept(colour)) break;
  }
  return colour;
}
