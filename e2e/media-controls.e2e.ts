// The desktop's media controls and media keys, through the session bus the way a desktop drives
// them: gdbus calls on the player's MPRIS name, answered by the real executable.
import { execFile } from "node:child_process";
import { join } from "node:path";
import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { newTempDir, startPlayer, type PlayerSession } from "./harness";
import { clickButton, queueAsPlaylist, textsOf } from "./fixtures/page";
import { startsAtOnce } from "./fixtures/settings";
import { resizeInner } from "./fixtures/window";
import { wavFile } from "./fixtures/wav";
import { handlersInPage, reportToShell } from "./fixtures/shell-relay";

const NAME = "org.mpris.MediaPlayer2.ruv.ovorodaviz.azediru";
const PATH = "/org/mpris/MediaPlayer2";
const PLAYER = "org.mpris.MediaPlayer2.Player";

type Browser = WebdriverIO.Browser;

let sessions: PlayerSession[] = [];

// As in a desktop session: a runtime folder, through which WebKit's sandbox lets the page's
// process reach the session bus (without one, the engine's own media entry could never show).
beforeAll(() => {
  process.env.XDG_RUNTIME_DIR = newTempDir("rivo-runtime-");
});

afterEach(async () => {
  for (const session of sessions) await session.stop();
  sessions = [];
});

function gdbus(args: string[]): Promise<string> {
  return new Promise((done, fail) =>
    execFile("gdbus", ["call", "--session", ...args], { timeout: 10000 }, (error, out, err) =>
      error ? fail(new Error(`gdbus ${args.join(" ")}: ${err || error.message}`)) : done(out),
    ),
  );
}

const call = (method: string) =>
  gdbus(["--dest", NAME, "--object-path", PATH, "--method", `${PLAYER}.${method}`]);

const get = (iface: string, property: string) =>
  gdbus([
    "--dest",
    NAME,
    "--object-path",
    PATH,
    "--method",
    "org.freedesktop.DBus.Properties.Get",
    iface,
    property,
  ]);

async function status(): Promise<string> {
  return /'(\w+)'/.exec(await get(PLAYER, "PlaybackStatus"))?.[1] ?? "";
}

interface Metadata {
  trackId: string;
  title: string;
  lengthUs: number;
}

async function metadata(): Promise<Metadata> {
  const text = await get(PLAYER, "Metadata");
  return {
    trackId: /'mpris:trackid': <objectpath '([^']*)'>/.exec(text)?.[1] ?? "",
    title: /'xesam:title': <'([^']*)'>/.exec(text)?.[1] ?? "",
    lengthUs: Number(/'mpris:length': <int64 (\d+)>/.exec(text)?.[1] ?? 0),
  };
}

async function mprisNames(): Promise<string[]> {
  const text = await gdbus([
    "--dest",
    "org.freedesktop.DBus",
    "--object-path",
    "/org/freedesktop/DBus",
    "--method",
    "org.freedesktop.DBus.ListNames",
  ]);
  return [...text.matchAll(/'(org\.mpris\.MediaPlayer2\.[^']*)'/g)].map((m) => m[1]!);
}

async function until<T>(read: () => Promise<T>, wanted: (value: T) => boolean, what: string) {
  let last: T | undefined;
  for (let attempt = 0; attempt < 150; attempt++) {
    last = await read();
    if (wanted(last)) return last;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`${what} never came; last ${JSON.stringify(last)}`);
}

const openDialogs = (browser: Browser) =>
  browser.execute(() =>
    [...document.querySelectorAll(".dialog-layer [data-dialog]")].map((d) =>
      d.getAttribute("data-dialog"),
    ),
  );

async function openWithTones(seconds: number[]): Promise<Browser> {
  // A player of an earlier test may still be leaving the bus with the name: this one's comes after.
  await until(mprisNames, (names) => !names.includes(NAME), "the name free of earlier players");
  const session = await startPlayer();
  sessions.push(session);
  await startsAtOnce(session.browser);
  await resizeInner(session.browser, 1280, 800);
  await queueAsPlaylist(
    session.browser,
    seconds.map((s, i) => wavFile(`tone-${i + 1}.wav`, s, 440 + 110 * i)),
  );
  return session.browser;
}

describe("media controls on the session bus", () => {
  it("shows the queued track, plays it from the desktop, and a pause asks first", async () => {
    const browser = await openWithTones([30, 20]);

    expect(await get("org.mpris.MediaPlayer2", "Identity")).toContain("'RIVO Player'");
    expect(await get("org.mpris.MediaPlayer2", "DesktopEntry")).toContain(
      "'ruv.ovorodaviz.azediru'",
    );
    // Imports finish in any order: the queue on screen says which track is first.
    const [first, next] = await textsOf(browser, "[data-queue-row] .queue-title");
    const lengthUs = (title?: string) => (title === "tone-1" ? 30_000_000 : 20_000_000);
    const queued = await until(metadata, (m) => m.title === first, "the first track");
    expect(queued.trackId).toMatch(/^\/ruv\/ovorodaviz\/azediru\/track\/\w+$/);
    expect(queued.lengthUs).toBe(lengthUs(first));
    expect(await status()).toBe("Paused");
    expect(await get(PLAYER, "CanGoNext")).toContain("true");

    await call("PlayPause");
    await until(status, (s) => s === "Playing", "Playing");
    // The desktop lists this player once. WebKitGTK 2.50 adds an entry of its own for the page's
    // process ("<name>.Sandboxed.instance-N") whenever unmuted audio plays, and offers no setting
    // that stops it (the MediaSession feature switched off does not); that one is left aside here.
    const names = await mprisNames();
    expect(names.filter((name) => !name.startsWith(`${NAME}.Sandboxed.`))).toEqual([NAME]);

    // A pause while the routine plays asks on screen; the music goes on until the coach answers.
    await call("Pause");
    await browser.waitUntil(async () => (await openDialogs(browser)).includes("pause-session"), {
      timeout: 10000,
      interval: 50,
      timeoutMsg: "no Pause Session? dialog",
    });
    expect(await textsOf(browser, '[data-dialog="pause-session"] h2')).toEqual(["Pause Session?"]);
    expect(await status()).toBe("Playing");
    await clickButton(browser, "Pause Session", '[data-dialog="pause-session"]');
    await until(status, (s) => s === "Paused", "Paused");

    // Idle, Next moves at once to the second track.
    await call("Next");
    const second = await until(metadata, (m) => m.title === next, "the second track");
    expect(second.lengthUs).toBe(lengthUs(next));
    expect(second.trackId).not.toBe(queued.trackId);
    expect(await get(PLAYER, "CanGoNext")).toContain("false");
  });

  it("a page script cannot reach the handlers, and a flood through the relay leaves the player answering", async () => {
    const browser = await openWithTones([30]);
    const [title] = await textsOf(browser, "[data-queue-row] .queue-title");
    await until(metadata, (m) => m.title === title, "the queued track");
    expect(await handlersInPage(browser)).toEqual([
      "bridge: undefined",
      "mediaControls: undefined",
      "storageRoom: undefined",
    ]);

    // What froze the player when a script could post it to the handler itself.
    expect(await reportToShell(browser, "new Uint8Array(16 * 1024 * 1024)")).toBe(true);
    expect(await reportToShell(browser, `"x".repeat(32 * 1024 * 1024)`)).toBe(true);
    expect(await browser.execute(() => 6 * 7)).toBe(42);
    expect(await status()).toBe("Paused");
    expect((await metadata()).title).toBe(title);

    // A report of the usual size still reaches the desktop, and so does the player's own.
    const report = {
      status: "Paused",
      title: "Floor – Anna",
      trackId: "hand-made",
      lengthMs: 5000,
      positionMs: 0,
      volume: 1,
      canPlay: true,
      canPause: true,
      canNext: false,
      canPrevious: false,
    };
    const handMade = { id: 900_100, method: "mediaControls", argument: report };
    expect(await reportToShell(browser, JSON.stringify(JSON.stringify(handMade)))).toBe(true);
    await until(metadata, (m) => m.title === "Floor – Anna", "the hand-made report");
    await call("PlayPause");
    await until(metadata, (m) => m.title === title, "the player's own report");
    await until(status, (s) => s === "Playing", "Playing");
  }, 300_000);
});
