// Nothing the coach saw kept is lost: not on a full disk, not when the player is cut off while it
// stores a playlist, sends one to the session or saves a routine.
import { execFileSync } from "node:child_process";
import {
  closeSync,
  mkdirSync,
  openSync,
  readdirSync,
  rmSync,
  statfsSync,
  writeFileSync,
  writeSync,
} from "node:fs";
import { join } from "node:path";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { newDataDir, newTempDir, startPlayer, type PlayerSession } from "./harness";
import { click, clickButton, sendToSession, textsOf } from "./fixtures/page";
import { saveShot } from "./fixtures/screenshot";
import { startsAtOnce } from "./fixtures/settings";
import {
  auditStore,
  crash,
  seenStorageProgress,
  watchStorageProgress,
  type StoreAudit,
} from "./fixtures/store";
import { resizeInner } from "./fixtures/window";
import { toneWav } from "./fixtures/wav";
import { loadMachine } from "./fixtures/busy-machine";
import { run, windowBeneath } from "./desktop";

type Browser = WebdriverIO.Browser;

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

let sessions: PlayerSession[] = [];
let mounts: string[] = [];
let folder = "";
/** Three long routines, 40 MB each, and three short ones, on the disk as a coach picks them. */
let long: string[] = [];
let short: string[] = [];
let other: string[] = [];

beforeAll(() => {
  folder = newTempDir("rivo-music-");
  const write = (name: string, seconds: number, frequency: number) => {
    const path = join(folder, name);
    writeFileSync(path, toneWav(seconds, frequency));
    return path;
  };
  long = ["Vault", "Bars", "Beam"].map((name, i) => write(`${name} Long.wav`, 2560, 330 + 110 * i));
  short = ["Warm-up", "Floor", "Cool-down"].map((name, i) =>
    write(`${name}.wav`, 12, 440 + 60 * i),
  );
  other = ["Rings", "Pommel", "Tumble"].map((name, i) => write(`${name}.wav`, 10, 520 + 60 * i));
});

afterAll(() => rmSync(folder, { recursive: true, force: true }));

afterEach(async () => {
  for (const session of sessions) await session.stop();
  sessions = [];
  for (const mount of mounts) execFileSync("umount", ["-l", mount]);
  mounts = [];
});

async function open(dataDir: string): Promise<PlayerSession> {
  const session = await startPlayer({ dataDir });
  sessions.push(session);
  await session.browser.setTimeout({ script: 120_000 });
  await startsAtOnce(session.browser);
  await resizeInner(session.browser, 1280, 800);
  return session;
}

async function close(session: PlayerSession, how: "quit" | "crash"): Promise<void> {
  sessions = sessions.filter((s) => s !== session);
  if (how === "crash") await crash(session);
  else await session.stop();
}

const present = (browser: Browser, selector: string) =>
  browser.execute((s: string) => document.querySelector(s) !== null, selector);

async function until(
  browser: Browser,
  check: () => Promise<boolean>,
  message = "never happened",
  timeout = 30000,
) {
  await browser.waitUntil(check, { timeout, interval: 100, timeoutMsg: message });
}

const notices = (browser: Browser) => textsOf(browser, "[data-storage-notice]");
const cards = (browser: Browser) => textsOf(browser, "[data-playlist-card] .card-name");

/** Picks files from the disk into the Playlists screen's picker, as the coach does. */
async function pickIntoPlaylists(browser: Browser, paths: string[]) {
  await click(browser, '[data-nav="playlists"]');
  await (await browser.$('[data-picker="playlists"]')).addValue(paths.join("\n"));
}

async function storedWhole(browser: Browser, lists: number, queue: number) {
  await until(
    browser,
    async () => {
      const audit = await auditStore(browser);
      return (
        audit.playlists.length === lists &&
        audit.playlists.every((list) => list.whole === list.claimed) &&
        audit.queue.claimed === queue &&
        audit.queue.whole === queue
      );
    },
    "the lists were never stored whole",
    60000,
  );
}

/** Sends the named playlist card to the session and confirms. */
async function send(browser: Browser, name: string) {
  await click(browser, '[data-nav="playlists"]');
  const index = (await cards(browser)).indexOf(name);
  if (index < 0) throw new Error(`no card ${name}`);
  await sendToSession(browser, `[data-playlist-card]:nth-of-type(${index + 1})`);
}

/** Once the start-up clean-up ran: the store names no audio it lacks beyond what the notice says. */
async function settledAudit(browser: Browser): Promise<StoreAudit> {
  let audit: StoreAudit | null = null;
  await until(
    browser,
    async () => {
      audit = await auditStore(browser);
      return audit.unreferenced.length === 0;
    },
    "audio no list names stayed in the store",
  );
  return audit!;
}

/** Every file beneath `folder`, by its path inside it. */
function storeFiles(folder: string): string[] {
  return readdirSync(folder, { recursive: true, withFileTypes: true })
    .filter((entry) => entry.isFile())
    .map((entry) => join(entry.parentPath, entry.name).slice(folder.length + 1));
}

/** Bytes in use on the file system that holds `path`. */
function usedBytes(path: string): number {
  const stats = statfsSync(path);
  return (stats.blocks - stats.bfree) * stats.bsize;
}

/** Fills the file system holding `dir` to its last byte; gives the filler's path. */
function fill(dir: string): string {
  const path = join(dir, "filler");
  const fd = openSync(path, "w");
  const block = Buffer.alloc(1024 * 1024, 1);
  try {
    for (;;) writeSync(fd, block);
  } catch {
    // The disk is full.
  } finally {
    closeSync(fd);
  }
  return path;
}

/** A player's folder whose data lies on a disk of its own, 60 MB in all. */
function onSmallDisk(): { dataDir: string; data: string } {
  const dataDir = newDataDir();
  const data = join(dataDir, "data");
  mkdirSync(data, { recursive: true });
  execFileSync("mount", ["-t", "tmpfs", "-o", "size=60m", "tmpfs", data]);
  mounts.push(data);
  return { dataDir, data };
}

describe("a full disk", () => {
  it("refuses what cannot fit, cleans up a write cut short, and keeps every later change", async () => {
    const { dataDir, data } = onSmallDisk();

    let session = await open(dataDir);
    let browser = session.browser;
    await pickIntoPlaylists(browser, short);
    await until(browser, async () => (await cards(browser)).length === 1);
    await send(browser, "Playlist 1");
    await storedWhole(browser, 1, 3);
    const baseline = usedBytes(data);

    // 120 MB for a 60 MB disk: refused before anything is imported.
    await pickIntoPlaylists(browser, long);
    await until(browser, async () =>
      (await notices(browser)).some((line) => line.startsWith("Not enough space on this device")),
    );
    expect(await cards(browser)).toEqual(["Playlist 1"]);
    await saveShot(browser, "refused-for-room");

    // 40 MB that fit, until something else takes the room while they are being stored.
    await pickIntoPlaylists(browser, long.slice(0, 1));
    await until(browser, async () =>
      /^Storing audio/.test((await textsOf(browser, "[data-storage-progress]"))[0] ?? ""),
    );
    const filler = fill(data);
    await until(browser, async () =>
      (await notices(browser)).some((line) => line.startsWith("Changes not saved on this device")),
    );
    rmSync(filler);
    await close(session, "quit");

    session = await open(dataDir);
    browser = session.browser;
    const audit = await settledAudit(browser);
    // No piece of the audio that was not kept is left taking room.
    const keptLong = audit.playlists.reduce((sum, list) => sum + list.bytes, 0);
    expect(usedBytes(data)).toBeLessThan(baseline + keptLong + 2 * 1024 * 1024);

    // Every change from here on survives a restart: a new playlist, the emptied one deleted, the
    // new one loaded into the queue.
    expect(audit.playlists.map((list) => list.name)).toEqual(["Playlist 1", "Playlist 2"]);
    await pickIntoPlaylists(browser, other.slice(0, 2));
    await until(browser, async () => (await cards(browser)).length === 3);
    await click(browser, '[data-nav="player"]');
    await click(browser, "[data-playlist-row]:nth-of-type(2) [data-row-menu]");
    await click(browser, "[data-playlist-row]:nth-of-type(2) .row-delete");
    await clickButton(browser, "Yes, Delete");
    await click(browser, "[data-playlist-row]:nth-of-type(2) [data-row-menu]");
    await click(browser, "[data-playlist-row]:nth-of-type(2) .row-load");
    await storedWhole(browser, 2, 2);
    const unsaved = (await notices(browser)).filter((line) => line.startsWith("Changes not saved"));
    expect(unsaved).toEqual([]);
    await close(session, "quit");

    browser = (await open(dataDir)).browser;
    await click(browser, '[data-nav="playlists"]');
    await until(browser, async () => (await cards(browser)).length === 2);
    expect(await cards(browser)).toEqual(["Playlist 1", "Playlist 3"]);
    await click(browser, '[data-nav="player"]');
    expect(await textsOf(browser, "[data-queue-row]")).toHaveLength(2);
  });
});

describe("a start on a full disk", () => {
  it("says the lists cannot be read, writes nothing over them, and brings them back as they were once there is room", async () => {
    const { dataDir, data } = onSmallDisk();
    const queueTitles = (browser: Browser) => textsOf(browser, "[data-queue-row] .queue-title");

    let session = await open(dataDir);
    let browser = session.browser;
    await pickIntoPlaylists(browser, short);
    await until(browser, async () => (await cards(browser)).length === 1);
    await send(browser, "Playlist 1");
    await storedWhole(browser, 1, 3);
    await click(browser, '[data-nav="player"]');
    const queue = await queueTitles(browser);
    expect(queue).toHaveLength(3);
    await close(session, "quit");
    // A journal left over (WebKit's storage may end without closing the database whole on a
    // loaded machine) would let the store open on a full disk, and this start would not be the
    // one under test: its pages are written into the database first, as a whole close does.
    const journals = () => storeFiles(data).filter((file) => /IndexedDB\.sqlite3-wal$/.test(file));
    for (let waited = 0; waited < 15_000 && journals().length > 0; waited += 250) await sleep(250);
    for (const journal of journals()) {
      const database = join(data, journal.replace(/-wal$/, ""));
      execFileSync("/usr/bin/python3", [
        "-c",
        "import sqlite3, sys; c = sqlite3.connect(sys.argv[1]); " +
          "c.execute('PRAGMA wal_checkpoint(TRUNCATE)'); c.close()",
        database,
      ]);
    }
    expect(journals(), "the closed player's store journal stayed").toEqual([]);

    // The disk fills while the player is closed.
    const filler = fill(data);
    session = await open(dataDir);
    browser = session.browser;
    const unread = async () =>
      (await notices(browser)).some((line) => /cannot be read on this device/.test(line));
    await until(browser, unread, "no notice that the lists cannot be read").catch((error) => {
      throw new Error(`${String(error)}; the store's files: ${storeFiles(data).join(", ")}`);
    });
    await saveShot(browser, "start-on-full-disk");
    // The queue unread is not an empty queue.
    expect(await textsOf(browser, ".queue-empty-title")).toEqual([]);
    await click(browser, '[data-nav="playlists"]');
    expect(await unread()).toBe(true);
    expect(await textsOf(browser, ".playlists-empty")).toEqual([]);
    // Nothing fits on the full disk: the picked tracks are refused, as any import would be.
    await pickIntoPlaylists(browser, other.slice(0, 2));
    await until(browser, async () =>
      (await notices(browser)).some((line) => line.startsWith("Not enough space on this device")),
    );
    expect(await cards(browser)).toEqual([]);

    rmSync(filler);
    await until(browser, async () => !(await unread()), "the lists were never read again", 30000);
    await until(browser, async () => (await cards(browser)).length === 1);
    await click(browser, '[data-nav="player"]');
    expect(await queueTitles(browser)).toEqual(queue);
    // Two tracks picked now make a playlist beside the one read, under a name of its own.
    await pickIntoPlaylists(browser, other.slice(0, 2));
    await until(browser, async () => (await cards(browser)).length === 2);
    expect(await cards(browser)).toEqual(["Playlist 1", "Playlist 2"]);
    await storedWhole(browser, 2, 3);
    await close(session, "quit");

    browser = (await open(dataDir)).browser;
    await click(browser, '[data-nav="playlists"]');
    await until(browser, async () => (await cards(browser)).length === 2);
    expect(await cards(browser)).toEqual(["Playlist 1", "Playlist 2"]);
    await click(browser, '[data-nav="player"]');
    await until(browser, async () => (await queueTitles(browser)).length === 3);
    expect(await queueTitles(browser)).toEqual(queue);
  });
});

interface Moment {
  /** Brings the player to the moment just before the step that is cut off. */
  prepare(browser: Browser): Promise<void>;
  /** Starts the step and waits for the moment of the cut. */
  cut(browser: Browser): Promise<void>;
  /** What must hold after the restart. */
  check(audit: StoreAudit, browser: Browser): Promise<void>;
}

const storing = (text: RegExp): Moment => ({
  async prepare(browser) {
    await pickIntoPlaylists(browser, short);
    await until(browser, async () => (await cards(browser)).length === 1);
    await storedWhole(browser, 1, 0);
    // Its copies read back too: the storing line then speaks of the next playlist alone.
    await until(
      browser,
      async () => (await textsOf(browser, "[data-storage-progress]")).length === 0,
      "the first playlist's storing never ended",
    );
    await watchStorageProgress(browser);
  },
  async cut(browser) {
    await pickIntoPlaylists(browser, long);
    await until(
      browser,
      async () => (await seenStorageProgress(browser)).some((line) => text.test(line)),
      `never showed ${text}`,
      90000,
    );
  },
  async check(audit, browser) {
    // The card the coach saw is there, with the tracks whose audio is whole.
    expect(audit.playlists.map((list) => list.name)).toEqual(["Playlist 1", "Playlist 2"]);
    const cut = audit.playlists[1]!;
    expect(await cards(browser)).toEqual(["Playlist 1", "Playlist 2"]);
    const meta = await textsOf(browser, "[data-playlist-card] .card-meta");
    expect(meta[1]).toMatch(new RegExp(`^${cut.whole} tracks?\\b`));
    // The tracks left out are named; the store may already have dropped them from the record.
    const missing = long.length - cut.whole;
    const notice = (await notices(browser)).join(" ");
    if (missing > 0) expect(notice).toMatch(/^Audio no longer on this device, skipped: /);
    else expect(notice).toBe("");
    expect(notice.match(/\(Playlist 2\)/g) ?? []).toHaveLength(missing);
  },
});

const sending = (delay: number): Moment => ({
  async prepare(browser) {
    await pickIntoPlaylists(browser, short);
    await until(browser, async () => (await cards(browser)).length === 1);
    await pickIntoPlaylists(browser, other);
    await until(browser, async () => (await cards(browser)).length === 2);
    await send(browser, "Playlist 1");
    await storedWhole(browser, 2, 3);
  },
  async cut(browser) {
    await send(browser, "Playlist 2");
    await browser.pause(delay);
  },
  async check(audit) {
    // The old queue or the new one, whole: never an empty one.
    expect(audit.queue.claimed).toBe(3);
    expect(audit.queue.whole).toBe(3);
  },
});

const savingRoutine = (delay: number): Moment => ({
  async prepare(browser) {
    await pickIntoPlaylists(browser, short);
    await until(browser, async () => (await cards(browser)).length === 1);
    await send(browser, "Playlist 1");
    await storedWhole(browser, 1, 3);
    await click(browser, '[data-nav="player"]');
    await click(browser, "[data-queue-row] [data-routine-open]");
    await until(browser, () => present(browser, '[data-dialog="routine-sheet"]'));
    await browser.execute(() => {
      const start = document.querySelector<HTMLInputElement>('[data-routine-field="startSeconds"]');
      if (!start) throw new Error("no start field");
      start.value = "5";
      start.dispatchEvent(new Event("change", { bubbles: true }));
    });
  },
  async cut(browser) {
    await click(browser, "[data-routine-save]");
    await browser.pause(delay);
  },
  async check(audit) {
    // The queue and the playlist tell the same routine: both saved, or neither.
    expect(audit.queue.starts[0]).toBe(audit.playlists[0]!.starts[0]);
  },
});

const moments: Array<[string, Moment]> = [
  ["storing the first of three long tracks", storing(/^Storing audio 1 of 3/)],
  ["storing the second", storing(/^Storing audio 2 of 3/)],
  // The last piece of the last track goes in within a few milliseconds of its share reaching 100 %,
  // too quick to see every time: the cut comes in its last tenth.
  ["the last, in its last tenth", storing(/^Storing audio 3 of 3… (9\d|100) %/)],
  ...[0, 30].flatMap((delay): Array<[string, Moment]> => [
    [`${delay} ms after Yes, Replace`, sending(delay)],
    [`${delay} ms after a routine's Save`, savingRoutine(delay)],
  ]),
];

describe("cut off at once", () => {
  it.each(moments)(
    "%s: what the screen showed kept is there, and no audio is left unnamed",
    async (_, moment) => {
      const dataDir = newDataDir();
      const session = await open(dataDir);
      await moment.prepare(session.browser);
      await moment.cut(session.browser);
      await close(session, "crash");

      const browser = (await open(dataDir)).browser;
      await click(browser, '[data-nav="playlists"]');
      await until(
        browser,
        async () => (await cards(browser)).length > 0,
        "no playlist after the restart",
      );
      const audit = await settledAudit(browser);
      await saveShot(browser, `after-cut-${moments.findIndex(([, m]) => m === moment)}`);
      await moment.check(audit, browser);
    },
  );
});

describe("a quit while storing", () => {
  /** Quits the way the coach does, by key in the player's own window. */
  async function pressInWindow(session: PlayerSession, key: string) {
    const window = await windowBeneath(session.driverPid);
    if (window === "") throw new Error("no player window");
    await run("xdotool", ["windowfocus", window]);
    await run("xdotool", ["key", "--clearmodifiers", key]);
  }
  const windowGone = async (session: PlayerSession) =>
    (await windowBeneath(session.driverPid)) === "";
  /**
   * Holds the player's storing where it stands, as a slow disk would: a write transaction of the
   * test's own on the audio store, kept busy until the returned release. A quick disk would
   * otherwise end storing before the key arrives.
   */
  async function holdStoring(browser: Browser): Promise<() => Promise<void>> {
    await browser.execute(() => {
      const page = window as unknown as { __rivoHold?: boolean };
      page.__rivoHold = true;
      const opening = indexedDB.open("rivo-player-db", 4);
      opening.onsuccess = () => {
        const db = opening.result;
        const transaction = db.transaction("tracks", "readwrite");
        const audio = transaction.objectStore("tracks");
        const spin = () => {
          if (page.__rivoHold) audio.get("hold").onsuccess = spin;
        };
        spin();
        transaction.oncomplete = () => db.close();
      };
    });
    return async () => {
      await browser
        .execute(() => void ((window as unknown as { __rivoHold?: boolean }).__rivoHold = false))
        .catch(() => {});
    };
  }

  it.each([
    ["Ctrl+Q", "ctrl+q", /^Storing audio 1 of 3/],
    ["Ctrl+Q", "ctrl+q", /^Storing audio 2 of 3/],
    ["Ctrl+Q", "ctrl+q", /^Storing audio 3 of 3/],
    ["Ctrl+W", "ctrl+w", /^Storing audio 2 of 3/],
  ])(
    "%s at %s: the player says so, closes once storing is done, and keeps every track",
    async (_name, key, moment) => {
      const dataDir = newDataDir();
      const session = await open(dataDir);
      const { browser } = session;
      await watchStorageProgress(browser);
      await pickIntoPlaylists(browser, long);
      await until(
        browser,
        async () => (await seenStorageProgress(browser)).some((line) => moment.test(line)),
        `never showed ${moment}`,
        90000,
      );
      const release = await holdStoring(browser);
      try {
        await pressInWindow(session, key);
        await until(
          browser,
          () => present(browser, '[data-dialog="quit-while-storing"]'),
          "no word that the player closes when done",
        );
        expect(await textsOf(browser, '[data-dialog="quit-while-storing"] .dialog-text')).toEqual([
          "The player closes when done.",
        ]);
        expect(await windowGone(session)).toBe(false);
        await saveShot(browser, `quit-while-storing-${key}`);
      } finally {
        await release();
      }
      // Storing the rest may take a while on a busy machine; the window goes once it is done.
      const deadline = Date.now() + 240_000;
      while (Date.now() < deadline && !(await windowGone(session))) await sleep(250);
      expect(await windowGone(session)).toBe(true);
      await close(session, "quit");

      const next = await open(dataDir);
      await click(next.browser, '[data-nav="playlists"]');
      await until(next.browser, async () => (await cards(next.browser)).length === 1);
      const audit = await settledAudit(next.browser);
      expect(audit.playlists.map((list) => [list.claimed, list.whole])).toEqual([[3, 3]]);
      expect(await notices(next.browser)).toEqual([]);
    },
    360_000,
  );

  it("Quit Anyway closes at once", async () => {
    const dataDir = newDataDir();
    const session = await open(dataDir);
    const { browser } = session;
    await pickIntoPlaylists(browser, long);
    await until(browser, async () =>
      /^Storing audio 1 of 3/.test((await textsOf(browser, "[data-storage-progress]"))[0] ?? ""),
    );
    const release = await holdStoring(browser);
    try {
      await pressInWindow(session, "ctrl+q");
      await until(browser, () => present(browser, '[data-dialog="quit-while-storing"]'));
      // The safe answer has the focus; the coach moves to "Quit Anyway" and takes it.
      await pressInWindow(session, "Tab");
      await pressInWindow(session, "Return");
    } finally {
      await release();
    }
    const gone = () => windowGone(session);
    for (let i = 0; i < 100 && !(await gone()); i++) await sleep(100);
    expect(await gone()).toBe(true);
    await close(session, "quit");
  });
});

describe("left while starting", () => {
  // Seven starts of the player on one folder take longer than one test usually may.
  it("keeps every playlist and the queue when the page is left while they load, on a busy machine", async () => {
    const dataDir = newDataDir();
    let session = await open(dataDir);
    await pickIntoPlaylists(session.browser, short);
    await until(session.browser, async () => (await cards(session.browser)).length === 1);
    await pickIntoPlaylists(session.browser, other);
    await until(session.browser, async () => (await cards(session.browser)).length === 2);
    await send(session.browser, "Playlist 1");
    await storedWhole(session.browser, 2, 3);
    await close(session, "quit");

    // Leaving at once, or a little later while the lists and their audio are still being read,
    // with every core busy beside the player.
    const busy = loadMachine(4);
    try {
      for (const delay of [0, 0, 20, 60, 150, 400]) {
        session = await open(dataDir);
        const { browser } = session;
        await browser.execute((wait: number) => {
          setTimeout(() => location.assign("/login"), wait);
        }, delay);
        await until(
          browser,
          async () =>
            (await browser
              .execute(() => location.pathname + " " + document.readyState)
              .catch(() => "")) === "/login complete",
          "the login page never came",
        );
        const audit = await auditStore(browser);
        expect(audit.playlists.map((list) => [list.name, list.claimed, list.whole])).toEqual([
          ["Playlist 1", 3, 3],
          ["Playlist 2", 3, 3],
        ]);
        expect([audit.queue.claimed, audit.queue.whole]).toEqual([3, 3]);
        // Back to the player, as the coach would: its cards are there.
        await browser.execute(() => location.assign("/"));
        await until(browser, () => present(browser, '[data-nav="playlists"]'), "no player page");
        await click(browser, '[data-nav="playlists"]');
        await until(
          browser,
          async () => (await cards(browser)).length === 2,
          `no cards back on the player after leaving at ${delay} ms`,
          15000,
        );
        expect(await cards(browser)).toEqual(["Playlist 1", "Playlist 2"]);
        await close(session, "quit");
      }
    } finally {
      await busy.stop();
    }
  }, 420_000);
});
