// The player on the desktop: one player per session (a second start brings the first to the
// front), the page's full screen filling the screen, and the window's size kept across runs.
// Keys, clicks and window checks go through the X server, as a user's would.
import { spawn, type ChildProcess } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import {
  type DesktopPlayer,
  exitStatus,
  launch,
  pressUntilExit,
  run,
  waitForPixel,
} from "./desktop";
import {
  inPage,
  newDataDir,
  playerEnvironment,
  PRODUCT_BINARY,
  startPlayer,
  type PlayerSession,
} from "./harness";
import { resizeInner } from "./fixtures/window";

const APP_ID = "ruv.ovorodaviz.azediru";
const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

/** Polls `probe` until it answers `accept`ed, and returns its last answer. */
async function settle<T>(probe: () => Promise<T>, accept: (v: T) => boolean): Promise<T> {
  let value = await probe();
  for (let attempt = 0; attempt < 100 && !accept(value); attempt++) {
    await sleep(100);
    value = await probe();
  }
  return value;
}

/** Every window named "RIVO Player" on the screen. */
async function playerWindows(): Promise<string[]> {
  const found = await run("xdotool", ["search", "--onlyvisible", "--name", "^RIVO Player$"]);
  return found.split("\n").filter(Boolean);
}

async function geometry(window: string): Promise<string> {
  const text = await run("xdotool", ["getwindowgeometry", window]);
  return /Geometry: (\d+x\d+)/.exec(text)?.[1] ?? "";
}

/**
 * The top-level windows, front to back, as the decimal ids xdotool speaks. Ids, not names: a
 * player an earlier test left on the screen carries the same name.
 */
async function stackingOrder(): Promise<string[]> {
  const tree = await run("xwininfo", ["-root", "-children"]);
  return [...tree.matchAll(/^\s+(0x[0-9a-f]+) "/gm)].map((m) => String(Number(m[1]!)));
}

/** Whether window `front` is above window `back`, both on the screen. */
const inFrontOf = (order: string[], front: string, back: string) =>
  order.includes(front) && order.includes(back) && order.indexOf(front) < order.indexOf(back);

/** Ends a helper program and waits until it has gone with its window. */
async function stop(child: ChildProcess): Promise<void> {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const gone = new Promise((done) => child.once("exit", done));
  child.kill();
  await gone;
}

const dark = (c: string) => c !== "#000000" && /^#[0-3][0-9a-f][0-3][0-9a-f][0-3][0-9a-f]$/.test(c);

describe("one player at a time", () => {
  it("a second start brings the running player to the front and ends with status 0", async () => {
    const first = await launch(PRODUCT_BINARY, newDataDir());
    await waitForPixel(first, 10, 300, dark);
    // Another application's window in front of the player, with the keyboard.
    const cover = spawn("xmessage", ["-geometry", "600x400+0+0", "in front"], { stdio: "ignore" });
    try {
      const coverWindow = await settle(
        async () =>
          // xmessage names no process on its window: found by its title.
          (await run("xdotool", ["search", "--onlyvisible", "--name", "^xmessage$"])).split(
            "\n",
          )[0]!,
        (w) => w !== "",
      );
      await run("xdotool", ["windowraise", coverWindow]);
      await run("xdotool", ["windowfocus", coverWindow]);
      const coverInFront = (o: string[]) => inFrontOf(o, coverWindow, first.window);
      expect(coverInFront(await settle(stackingOrder, coverInFront))).toBe(true);
      const windowsBefore = await playerWindows();
      expect(await run("xdotool", ["getwindowfocus"])).not.toBe(first.window);

      // The second start has storage folders of its own: it must open none of them.
      const secondDir = newDataDir();
      const second = spawn(PRODUCT_BINARY, [], {
        env: playerEnvironment(secondDir),
        stdio: "ignore",
      });
      const exited = new Promise<number | null>((done) => second.once("exit", done));
      expect(await exitStatus({ child: second, window: "", exited }, 20000)).toBe(0);
      for (const folder of ["data", "cache", "config"]) {
        expect(existsSync(join(secondDir, folder, APP_ID)), folder).toBe(false);
      }

      expect(await playerWindows()).toEqual(windowsBefore);
      const playerInFront = (o: string[]) => inFrontOf(o, first.window, coverWindow);
      expect(playerInFront(await settle(stackingOrder, playerInFront))).toBe(true);
      expect(
        await settle(
          () => run("xdotool", ["getwindowfocus"]),
          (f) => f === first.window,
        ),
      ).toBe(first.window);
      expect(first.child.exitCode).toBeNull();
      await stop(cover);
      expect(await pressUntilExit(first, "ctrl+q")).toBe(0);
    } finally {
      // A player left on the bus would take over every later start.
      await stop(cover);
      if (first.child.exitCode === null) first.child.kill("SIGKILL");
    }
  });
});

describe("the page's full screen", () => {
  const recordPath = join(newDataDir(), "shell-record");
  let player: PlayerSession;
  let browser: WebdriverIO.Browser;
  let window = "";
  let origin = { x: 0, y: 0 };
  const recorded = () =>
    existsSync(recordPath) ? readFileSync(recordPath, "utf8").split("\n").filter(Boolean) : [];

  beforeAll(async () => {
    writeFileSync(recordPath, "");
    process.env["RIVO_SHELL_RECORD"] = recordPath;
    const earlier = new Set(await playerWindows());
    player = await startPlayer();
    delete process.env["RIVO_SHELL_RECORD"];
    browser = player.browser;
    await resizeInner(browser, 1280, 800);
    // This player's window: the one that was not there before it started.
    window = (await playerWindows()).find((w) => !earlier.has(w)) ?? "";
    expect(window).not.toBe("");
    await run("xdotool", ["windowraise", window]);
    // Where the page's top-left corner is on the screen, from where it sees the pointer.
    await browser.execute(() => {
      addEventListener("mousemove", (e) => {
        document.documentElement.dataset["pointer"] = `${e.clientX},${e.clientY}`;
      });
    });
    await run("xdotool", ["mousemove", "--window", window, "300", "300"]);
    const seen = await settle(
      () => browser.execute(() => document.documentElement.dataset["pointer"] ?? ""),
      (s) => s !== "",
    );
    const [x, y] = seen.split(",").map(Number);
    origin = { x: 300 - x!, y: 300 - y! };
  });

  afterAll(async () => {
    await player?.stop();
  });

  /** A real click (a user gesture, which the Fullscreen API needs) on an element's centre. */
  async function clickOn(selector: string): Promise<void> {
    const box = await inPage<{ x: number; y: number }>(
      browser,
      `const r = document.querySelector('${selector}').getBoundingClientRect();
       return { x: r.x + r.width / 2, y: r.y + r.height / 2 };`,
    );
    const at = [origin.x + box.x, origin.y + box.y].map((v) => String(Math.round(v)));
    await run("xdotool", ["mousemove", "--window", window, at[0]!, at[1]!, "click", "1"]);
  }

  async function key(chord: string): Promise<void> {
    await run("xdotool", ["windowfocus", window]);
    await run("xdotool", ["key", "--clearmodifiers", chord]);
  }

  const pageState = () =>
    browser.execute(() => ({
      fullscreen: document.fullscreenElement !== null,
      coachView: document.querySelector("[data-coach-view]") !== null,
      label: document.querySelector("[data-fullscreen-button]")?.getAttribute("aria-label"),
      // Under the Coach View the main screens are not drawn at all; they come back with it gone.
      screensDrawn: (document.querySelector("[data-layout]")?.getClientRects().length ?? 0) > 0,
    }));

  /** The page's state once it equals `expected`, or as it stands when waiting gives up. */
  const reach = (expected: Awaited<ReturnType<typeof pageState>>) =>
    settle(pageState, (s) =>
      (Object.keys(expected) as Array<keyof typeof expected>).every((k) => s[k] === expected[k]),
    );

  // Each row leaves full screen another way; each starts from the button on the main screen.
  it.each([
    { how: "Escape", leave: () => key("Escape") },
    { how: "Toggle Full Screen (F11)", leave: () => key("F11") },
    { how: "the Coach View's close button", leave: () => clickOn("[data-coach-close]") },
  ])("fills the screen from the button, and leaves it on $how", async ({ leave }) => {
    const lines = recorded().length;
    await clickOn("[data-fullscreen-button]");
    const inside = {
      fullscreen: true,
      coachView: true,
      label: "Exit fullscreen mode",
      screensDrawn: false,
    };
    expect(await reach(inside)).toEqual(inside);
    expect(
      await settle(
        async () => recorded().slice(lines),
        (r) => r.length > 0,
      ),
    ).toEqual(["fullscreen on"]);

    await leave();
    // The document leaves full screen a moment before its change event names it to the page.
    const outside = {
      fullscreen: false,
      coachView: false,
      label: "Enter fullscreen mode",
      screensDrawn: true,
    };
    expect(await reach(outside)).toEqual(outside);
    expect(
      await settle(
        async () => recorded().slice(lines),
        (r) => r.length > 1,
      ),
    ).toEqual(["fullscreen on", "fullscreen off"]);
  });
});

describe("the window's size", () => {
  const memoryFile = (dataDir: string) => join(dataDir, "config", APP_ID, "window.ini");
  const remember = (dataDir: string, text: string) => {
    mkdirSync(join(dataDir, "config", APP_ID), { recursive: true });
    writeFileSync(memoryFile(dataDir), text);
  };
  const remembered = "[window]\nwidth=1000\nheight=700\nmaximized=false\n";

  it("the test build opens with an 800 × 600 page whatever the product remembered", async () => {
    const dataDir = newDataDir();
    remember(dataDir, remembered);
    const player = await startPlayer({ dataDir });
    const inner = await player.browser.execute(() => [innerWidth, innerHeight]);
    await player.stop();
    expect(inner).toEqual([800, 600]);
    expect(readFileSync(memoryFile(dataDir), "utf8")).toBe(remembered);
  });

  it("the product keeps the size it closed with; a damaged record gives the first-run size", async () => {
    const dataDir = newDataDir();
    const start = async () => {
      const player = await launch(PRODUCT_BINARY, dataDir);
      await waitForPixel(player, 10, 300, dark);
      return player;
    };

    // Done once the toolkit has drawn the page out to the new corner (each size grows, so the
    // corner was empty screen before): it has taken the size.
    const resizeTo = async (player: DesktopPlayer, width: number, height: number) => {
      await run("xdotool", ["windowsize", player.window, String(width), String(height)]);
      const drawn = (c: string) => c !== "" && c !== "#000000";
      const corner = await waitForPixel(player, width - 20, height - 20, drawn);
      expect(corner, `corner of ${await geometry(player.window)}`).not.toMatch(/^$|^#000000$/);
    };

    const first = await start();
    const firstRun = await geometry(first.window);
    await resizeTo(first, 1000, 700);
    expect(await pressUntilExit(first, "ctrl+w")).toBe(0);
    expect(readFileSync(memoryFile(dataDir), "utf8")).toBe(remembered);

    const second = await start();
    expect(await geometry(second.window)).toBe("1000x700");
    await resizeTo(second, 1100, 760);
    expect(await pressUntilExit(second, "ctrl+q")).toBe(0);
    expect(readFileSync(memoryFile(dataDir), "utf8")).toContain("width=1100\nheight=760\n");

    remember(dataDir, "[window]\nwidth=a lot\nheight=700\n");
    const third = await start();
    expect(await geometry(third.window)).toBe(firstRun);
    expect(await pressUntilExit(third, "ctrl+q")).toBe(0);
  });
});
