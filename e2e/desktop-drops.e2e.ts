// Files and folders dragged from the desktop as a file manager offers them: a real GTK drag from
// a small source window (build/rivo-drag-source), moved with the X pointer onto the player.
import { execFileSync, spawn } from "node:child_process";
import {
  existsSync,
  mkdirSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  rmSync,
  statSync,
  symlinkSync,
  writeFileSync,
  type Dirent,
} from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { exitStatus, launch, pressKey, run, untilApplicationFree, windowBeneath } from "./desktop";
import { playersOfThisFile } from "./fixtures/players";
import { click, textOf, textsOf, waitForCount } from "./fixtures/page";
import { toneWav } from "./fixtures/wav";
import { newDataDir, PRODUCT_BINARY } from "./harness";

type Browser = WebdriverIO.Browser;

const DRAG_SOURCE = resolve(__dirname, "../build/rivo-drag-source");
const { openPlayer, stopNow } = playersOfThisFile();
const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));

let root = "";
/** A coach's folders: routines at several depths, numbered by hand, with a note among them. */
let floor = "";
let floorRoutines: string[] = [];
let beam = "";
let beamRoutines: string[] = [];
let bars = "";
let barsRoutines: string[] = [];
let vault = "";
let rings = "";
let ringsRoutines: string[] = [];
let looseWav = "";
let notes = "";

/** Each file a different length, so the store's copy of each can be told apart by its size. */
let seconds = 1;
function routine(path: string): string {
  mkdirSync(dirname(path), { recursive: true });
  writeFileSync(path, toneWav(seconds, 440 + seconds * 100));
  seconds += 0.1;
  return path;
}

/** A fixture maker that hangs fails the test instead of holding it. */
const MAKER = { timeout: 20000, stdio: "ignore" } as const;

/** One routine in each format the upload zone names beside WAV, each of its own length. */
function otherFormats(folder: string): string[] {
  const sox = (name: string) => {
    const path = join(folder, name);
    execFileSync(
      "sox",
      ["-n", "-r", "8000", "-c", "1", path, "synth", String(seconds), "sine", "500"],
      MAKER,
    );
    seconds += 0.1;
    return path;
  };
  const aac = (name: string, tail: string[]) => {
    const path = join(folder, name);
    const buffers = String(Math.round(seconds * 40));
    execFileSync(
      "gst-launch-1.0",
      [
        "-q",
        "audiotestsrc",
        `num-buffers=${buffers}`,
        "!",
        "audioconvert",
        "!",
        "avenc_aac",
        "!",
        ...tail,
        "!",
        "filesink",
        `location=${path}`,
      ],
      MAKER,
    );
    seconds += 0.1;
    return path;
  };
  return [
    sox("4 Rings.mp3"),
    sox("5 Tumble.flac"),
    sox("6 Leap.ogg"),
    aac("7 Turn.m4a", ["mp4mux"]),
    aac("8 Spin.aac", ["aacparse", "!", "audio/mpeg,stream-format=adts"]),
  ];
}

beforeAll(() => {
  root = mkdtempSync(join(tmpdir(), "rivo-desktop-drop-"));
  floor = join(root, "Floor Music");
  floorRoutines = [
    routine(join(floor, "10 Floor.wav")),
    routine(join(floor, "2 Beam.wav")),
    routine(join(floor, "Warm up", "1 Vault.wav")),
    routine(join(floor, "Warm up", "deeper", "3 Bars.wav")),
    ...otherFormats(join(floor, "Warm up")),
  ];
  writeFileSync(join(floor, "notes.txt"), "not audio");
  beam = join(root, "Beam Music");
  beamRoutines = [routine(join(beam, "Competition", "Beam.wav"))];
  bars = join(root, "Bars Music");
  barsRoutines = [routine(join(bars, "Bars.wav"))];
  rings = join(root, "Rings Music");
  ringsRoutines = [routine(join(rings, "Stick", "Rings.wav"))];
  vault = join(root, "Vault Music");
  routine(join(vault, "Vault.wav"));
  looseWav = routine(join(root, "Cool down.wav"));
  notes = join(root, "readme.txt");
  writeFileSync(notes, "not audio either");
});

afterAll(() => {
  if (root) rmSync(root, { recursive: true, force: true });
});

interface Point {
  x: number;
  y: number;
}

/** Where the page's top-left corner is on the screen, from where the page sees the pointer. */
async function pageOrigin(browser: Browser, window: string): Promise<Point> {
  await browser.execute(() => {
    addEventListener("mousemove", (e) => {
      document.documentElement.dataset["pointer"] = `${e.clientX},${e.clientY}`;
    });
  });
  let seen = "";
  for (let attempt = 0; attempt < 50 && seen === ""; attempt++) {
    await run("xdotool", ["mousemove", "--window", window, "300", String(300 + (attempt % 2))]);
    seen = await browser.execute(() => document.documentElement.dataset["pointer"] ?? "");
    if (seen === "") await sleep(100);
  }
  const [x, y] = seen.split(",").map(Number);
  const geometry = await run("xdotool", ["getwindowgeometry", "--shell", window]);
  const left = Number(/X=(-?\d+)/.exec(geometry)?.[1] ?? 0);
  const top = Number(/Y=(-?\d+)/.exec(geometry)?.[1] ?? 0);
  return { x: left + 300 - x!, y: top + 300 - y! };
}

async function centreOf(browser: Browser, selector: string): Promise<Point> {
  return browser.execute((s: string) => {
    const box = document.querySelector(s)!.getBoundingClientRect();
    return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  }, selector);
}

interface DragSource {
  window: string;
  ended: Promise<string>;
}

/** Starts the drag source over `paths` and puts its window at the right of the screen. */
async function startSource(mode: "file-list" | "uri-list", paths: string[]): Promise<DragSource> {
  const child = spawn(DRAG_SOURCE, [mode, ...paths], { stdio: ["ignore", "pipe", "pipe"] });
  let out = "";
  child.stdout.on("data", (chunk: Buffer) => (out += chunk.toString()));
  const ended = new Promise<string>((done) => child.once("exit", () => done(out)));
  let window = "";
  for (let attempt = 0; attempt < 100 && window === ""; attempt++) {
    const found = await run("xdotool", ["search", "--onlyvisible", "--name", "^Drag Source$"]);
    for (const candidate of found.split("\n").filter(Boolean)) {
      if ((await run("xdotool", ["getwindowpid", candidate])) === String(child.pid)) {
        window = candidate;
      }
    }
    if (window === "") await sleep(100);
  }
  if (window === "") {
    child.kill("SIGKILL");
    throw new Error("the drag source showed no window");
  }
  await run("xdotool", ["windowmove", "--sync", window, "1700", "200"]);
  return { window, ended };
}

/**
 * Presses on the source, drags to `to` (screen pixels) in small steps as a hand does, and lets
 * go there once `whileOver` is done; answers how the source saw the drag end.
 */
async function dragTo(source: DragSource, to: Point, whileOver?: () => Promise<void>) {
  const geometry = await run("xdotool", ["getwindowgeometry", "--shell", source.window]);
  const from = {
    x: Number(/X=(-?\d+)/.exec(geometry)?.[1]) + 80,
    y: Number(/Y=(-?\d+)/.exec(geometry)?.[1]) + 80,
  };
  await run("xdotool", ["mousemove", "--sync", String(from.x), String(from.y)]);
  await run("xdotool", ["mousedown", "1"]);
  const steps = 12;
  for (let step = 1; step <= steps; step++) {
    const x = Math.round(from.x + ((to.x - from.x) * step) / steps);
    const y = Math.round(from.y + ((to.y - from.y) * step) / steps);
    await run("xdotool", ["mousemove", String(x), String(y)]);
    await sleep(40);
  }
  // A few small moves over the target, so the drop target has seen the pointer there.
  for (const dx of [1, -1, 0]) {
    await run("xdotool", ["mousemove", String(to.x + dx), String(to.y)]);
    await sleep(60);
  }
  await whileOver?.();
  await run("xdotool", ["mouseup", "1"]);
  const outcome = await Promise.race([source.ended, sleep(10000).then(() => "timeout")]);
  return outcome.trim().split("\n").pop() ?? "";
}

const OUTER = { width: 1300, height: 900 };

/** Puts `window` at the screen's top-left corner at the test's size. */
async function placeWindow(window: string): Promise<void> {
  await run("xdotool", ["windowmove", "--sync", window, "0", "0"]);
  await run("xdotool", ["windowsize", "--sync", window, String(OUTER.width), String(OUTER.height)]);
  await run("xdotool", ["windowraise", window]);
}

/** Where things are on the screen, for a window placed as `placeWindow` does. */
interface Layout {
  playerZone: Point;
  playlistsNav: Point;
  playlistsZone: Point;
  playlistsFolderButton: Point;
}

/** Measured in the test build, whose window is built as the product's is. */
async function measureLayout(): Promise<Layout> {
  const session = await openPlayer(800, 600);
  const window = await windowBeneath(session.driverPid);
  expect(window).not.toBe("");
  await placeWindow(window);
  const browser = session.browser;
  await browser.waitUntil(() => browser.execute(() => innerWidth > 1024), { timeout: 10000 });
  const origin = await pageOrigin(browser, window);
  const onScreen = async (selector: string): Promise<Point> => {
    const centre = await centreOf(browser, selector);
    return { x: Math.round(origin.x + centre.x), y: Math.round(origin.y + centre.y) };
  };
  const playerZone = await onScreen('[data-drop-zone="player"]');
  const playlistsNav = await onScreen('[data-nav="playlists"]');
  await click(browser, '[data-nav="playlists"]');
  const playlistsZone = await onScreen('[data-drop-zone="playlists"]');
  const playlistsFolderButton = await onScreen('[data-choose-folder="playlists"]');
  await stopNow(session);
  return { playerZone, playlistsNav, playlistsZone, playlistsFolderButton };
}

/** The files of the store's folder (the product's) whose name matches, at any depth. */
function storeFiles(dataDir: string, name: RegExp): string[] {
  const found: string[] = [];
  const visit = (folder: string) => {
    if (!existsSync(folder)) return;
    let entries: Dirent[] = [];
    try {
      entries = readdirSync(folder, { withFileTypes: true });
    } catch {
      return; // the store moved it meanwhile
    }
    for (const entry of entries) {
      const path = join(folder, entry.name);
      if (entry.isDirectory()) visit(path);
      else if (name.test(entry.name)) found.push(path);
    }
  };
  visit(join(dataDir, "data", PRODUCT_STORE));
  return found;
}

/** Storing waits its turn behind the page's other writes; a busy machine takes its time. */
const STORING_MS = 90_000;

async function until(what: string, condition: () => boolean, ms = 30000): Promise<void> {
  for (const start = Date.now(); !condition(); await sleep(100)) {
    if (Date.now() - start > ms) throw new Error(`waited in vain: ${what}`);
  }
}

/** The page has started: it has kept its preferences record, set up with its drop handling. */
function pageStarted(dataDir: string): boolean {
  // The store's journal comes and goes while it writes.
  const read = (file: string) => {
    try {
      return readFileSync(file);
    } catch {
      return Buffer.alloc(0);
    }
  };
  return storeFiles(dataDir, /^localstorage\.sqlite3/).some((file) =>
    read(file).includes("rivo-player-preferences"),
  );
}

/** The store holds a copy of each of these files' audio. */
function audioStored(dataDir: string, files: string[]): boolean {
  // A blob the store replaces or sweeps may go between the listing and its size.
  const sizeOf = (file: string) => statSync(file, { throwIfNoEntry: false })?.size ?? -1;
  const stored = storeFiles(dataDir, /\.blob$/).map(sizeOf);
  return files.every((file) => stored.includes(statSync(file).size));
}

const PRODUCT_STORE = "ruv.ovorodaviz.azediru";

async function clickAt(point: Point): Promise<void> {
  await run("xdotool", ["mousemove", "--sync", String(point.x), String(point.y), "click", "1"]);
}

/** The visible window of that name, once there is one. */
async function windowNamed(name: string): Promise<string> {
  for (let attempt = 0; attempt < 100; attempt++) {
    const found = await run("xdotool", ["search", "--onlyvisible", "--name", `^${name}$`]);
    if (found !== "") return found.split("\n")[0]!;
    await sleep(100);
  }
  throw new Error(`no window "${name}"`);
}

const cardNames = (browser: Browser) => textsOf(browser, "[data-playlist-card] .card-name");
const cardTracks = (browser: Browser) => textsOf(browser, "[data-playlist-card] .card-track-title");

const present = (browser: Browser, selector: string) =>
  browser.execute((s: string) => !!document.querySelector(s), selector);

describe("drops from the file manager onto the player", () => {
  it("make playlists named after the folders, every depth in name order, and leave out the rest", async () => {
    const layout = await measureLayout();
    const dataDir = newDataDir();
    const player = await launch(PRODUCT_BINARY, dataDir);
    try {
      await placeWindow(player.window);
      await until("the page to start", () => pageStarted(dataDir));
      // Loose files, a folder and a note as a URI list on the player screen's zone.
      expect(
        await dragTo(await startSource("uri-list", [looseWav, floor, notes]), layout.playerZone),
      ).toBe("dropped");
      await until(
        "the folder's audio in the store",
        () => audioStored(dataDir, floorRoutines),
        STORING_MS,
      );
      // A folder as a file list on the Playlists page's zone.
      await clickAt(layout.playlistsNav);
      expect(await dragTo(await startSource("file-list", [beam]), layout.playlistsZone)).toBe(
        "dropped",
      );
      await until(
        "the second folder's audio in the store",
        () => audioStored(dataDir, beamRoutines),
        STORING_MS,
      );
      // Outside any zone (the rail), then a folder and a note on the Playlists zone: once that
      // folder is stored, the drops before it have done all they will.
      const rail = { x: layout.playlistsNav.x, y: layout.playlistsNav.y + 250 };
      expect(await dragTo(await startSource("file-list", [vault]), rail)).toMatch(
        /dropped|cancelled/,
      );
      expect(
        await dragTo(await startSource("file-list", [bars, notes]), layout.playlistsZone),
      ).toBe("dropped");
      await until(
        "the third folder's audio in the store",
        () => audioStored(dataDir, barsRoutines),
        STORING_MS,
      );
      // "Choose a folder": the toolkit's folder chooser, answered with the keyboard.
      await clickAt(layout.playlistsFolderButton);
      const chooser = await windowNamed("Choose a folder");
      await run("xdotool", ["windowfocus", "--sync", chooser]);
      await run("xdotool", ["key", "ctrl+l"]);
      await run("xdotool", ["type", "--delay", "20", rings]);
      await run("xdotool", ["key", "Return"]);
      await until(
        "the chosen folder's audio in the store",
        () => audioStored(dataDir, ringsRoutines),
        STORING_MS,
      );
      await pressKey(player, "ctrl+q");
      expect(await exitStatus(player)).toBe(0);
    } finally {
      player.child.kill("SIGKILL");
    }
    // The test build, on the same store, reads what the product kept.
    // (WebKit's default store of a program is named after the program.)
    symlinkSync(PRODUCT_STORE, join(dataDir, "data", "rivo-player-automation"));
    const { browser } = await openPlayer(1280, 800, dataDir);
    await click(browser, '[data-nav="playlists"]');
    await waitForCount(browser, "[data-playlist-card]", 4);
    expect(await cardNames(browser)).toEqual([
      "Floor Music",
      "Beam Music",
      "Bars Music",
      "Rings Music",
    ]);
    expect(await textsOf(browser, "[data-playlist-card] .card-meta")).toEqual([
      expect.stringMatching(/^9 tracks/),
      expect.stringMatching(/^1 track/),
      expect.stringMatching(/^1 track/),
      expect.stringMatching(/^1 track/),
    ]);
    expect(await cardTracks(browser)).toEqual(["1 Vault", "2 Beam", "Beam", "Bars", "Rings"]);
    expect(await present(browser, "[data-import-report]")).toBe(false);
  });
});

describe("a drag from the file manager", () => {
  const lit = (browser: Browser) =>
    browser.execute(
      () =>
        document
          .querySelector('[data-drop-zone="playlists"]')
          ?.classList.contains("is-highlighted") ?? false,
    );

  it("lights the zone it is over and puts it out once dropped", async () => {
    const session = await openPlayer(800, 600);
    const window = await windowBeneath(session.driverPid);
    await placeWindow(window);
    const browser = session.browser;
    await browser.waitUntil(() => browser.execute(() => innerWidth > 1024), { timeout: 10000 });
    await click(browser, '[data-nav="playlists"]');
    const origin = await pageOrigin(browser, window);
    const centre = await centreOf(browser, '[data-drop-zone="playlists"]');
    const zone = { x: Math.round(origin.x + centre.x), y: Math.round(origin.y + centre.y) };
    let litOver = false;
    const ended = await dragTo(await startSource("file-list", [notes]), zone, async () => {
      await browser.waitUntil(() => lit(browser), { timeout: 10000, interval: 50 });
      litOver = true;
    });
    expect(litOver).toBe(true);
    expect(ended).toBe("dropped");
    await browser.waitUntil(async () => !(await lit(browser)), {
      timeout: 10000,
      interval: 50,
      timeoutMsg: "the zone stayed lit after the drop",
    });
  });
});
