// The audio kept on this device is the truth: tracks play from their stored copies when the
// original folder is gone, and a full disk never leaves a playlist claiming audio it does not have.
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { inPage, newDataDir, newTempDir, startPlayer, type PlayerSession } from "./harness";
import { treePids } from "./process-tree";
import { click, clickButton, isPlaying, sendToSession, waitForText } from "./fixtures/page";
import { toneWav } from "./fixtures/wav";
import { reloadPage, startsAtOnce } from "./fixtures/settings";
import {
  seenStorageProgress,
  storedPlaylists,
  storedQueueLength,
  watchStorageProgress,
} from "./fixtures/store";

type Browser = WebdriverIO.Browser;

let sessions: PlayerSession[] = [];
let mounts: string[] = [];
let folders: string[] = [];

afterEach(async () => {
  for (const session of sessions) await session.stop();
  sessions = [];
  for (const mount of mounts) execFileSync("umount", ["-l", mount]);
  mounts = [];
  for (const folder of folders) rmSync(folder, { recursive: true, force: true });
  folders = [];
});

async function open(dataDir?: string): Promise<PlayerSession> {
  const session = await startPlayer({ dataDir });
  sessions.push(session);
  await session.browser.setTimeout({ script: 120_000 });
  await startsAtOnce(session.browser);
  await wide(session.browser);
  return session;
}

/** The wide layout, where the navigation and the queue live. */
async function wide(browser: Browser) {
  for (let attempt = 0; attempt < 3; attempt++) {
    const [innerW, innerH] = await browser.execute(() => [innerWidth, innerHeight]);
    if (innerW === 1280 && innerH === 800) break;
    const size = await browser.getWindowSize();
    await browser.setWindowSize(size.width + 1280 - innerW, size.height + 800 - innerH);
    await browser
      .waitUntil(async () => (await browser.execute(() => innerWidth)) !== innerW, {
        timeout: 3000,
        interval: 50,
      })
      .catch(() => {});
  }
  await waitFor(browser, '[data-layout="wide"] [data-nav="playlists"]');
}

async function waitFor(browser: Browser, selector: string, timeout = 15000) {
  await browser.waitUntil(
    async () => (await browser.execute((s) => !!document.querySelector(s), selector)) === true,
    { timeout, interval: 100, timeoutMsg: `${selector} never came` },
  );
}

const notices = (browser: Browser) =>
  browser.execute(() =>
    [...document.querySelectorAll("[data-storage-notice]")].map((e) => e.textContent ?? ""),
  );

/** Catches the page's audio element as it is asked to play, and whether it played to its end. */
function watchAudio(browser: Browser) {
  return browser.execute(() => {
    const play = HTMLMediaElement.prototype.play;
    HTMLMediaElement.prototype.play = function (this: HTMLMediaElement) {
      const page = window as unknown as { __audio?: HTMLMediaElement; __ended?: boolean };
      if (page.__audio !== this) this.addEventListener("ended", () => (page.__ended = true));
      page.__audio = this;
      return play.call(this);
    };
  });
}

const audioClock = (browser: Browser) =>
  browser.execute(() => {
    const audio = (window as unknown as { __audio?: HTMLMediaElement }).__audio;
    return { at: audio?.currentTime ?? 0, duration: audio?.duration ?? 0 };
  });

describe("stored audio", () => {
  it("plays a playlist from the store after its folder was removed", async () => {
    const folder = newTempDir("rivo-stick-");
    folders.push(folder);
    const paths = ["Beam.wav", "Floor.wav"].map((name, i) => {
      const path = join(folder, name);
      writeFileSync(path, toneWav(12, 440 + 220 * i));
      return path;
    });
    const { browser } = await open();
    await click(browser, '[data-nav="playlists"]');
    // Files picked from the disk through the real file input, as a coach's pick gives them.
    const input = await browser.$('[data-picker="playlists"]');
    await input.addValue(paths.join("\n"));
    await waitFor(browser, "[data-playlist-card]");
    await browser.waitUntil(async () => (await storedPlaylists(browser))[0]?.whole === 2, {
      timeout: 15000,
      interval: 200,
      timeoutMsg: "the playlist's audio was never stored",
    });
    // The player says it is storing until each copy is read back and plays from the store.
    await browser.waitUntil(
      () => browser.execute(() => !document.querySelector("[data-storage-progress]")),
      { timeout: 15000, interval: 200, timeoutMsg: "the player never said the audio was stored" },
    );

    rmSync(folder, { recursive: true, force: true });
    await sendToSession(browser);
    await click(browser, '[data-nav="player"]');
    await waitFor(browser, "[data-main-button]");
    await click(browser, "[data-main-button]");
    await browser.waitUntil(() => isPlaying(browser), {
      timeout: 5000,
      interval: 50,
      timeoutMsg: "the session never started playing",
    });
    await browser.pause(1500);
    expect(await isPlaying(browser)).toBe(true);
    expect(await notices(browser)).toEqual([]);
  });

  it("gives back the memory of audio once it is stored: WebKit's network process settles near its idle figure", async () => {
    const folder = newTempDir("rivo-season-");
    folders.push(folder);
    // Three playlists of ten one-minute routines, 44.1 kHz: some 318 MB, each stored in two
    // pieces. (The season bench shows the held copies of a loaded machine's larger imports.)
    const paths = Array.from({ length: 30 }, (_, i) => {
      const path = join(folder, `Routine ${i + 1}.wav`);
      writeFileSync(path, toneWav(60, 300 + 20 * i, 44100));
      return path;
    });
    const session = await open();
    const { browser } = session;
    const network = () =>
      treePids(session.driverPid).find(
        (pid) => readFileSync(`/proc/${pid}/comm`, "utf8").trim() === "WebKitNetworkPr",
      );
    const residentMiB = (pid: number, field = "VmRSS") =>
      Number(
        new RegExp(`${field}:\\s+(\\d+)`).exec(readFileSync(`/proc/${pid}/status`, "utf8"))?.[1] ??
          0,
      ) / 1024;
    // Bytes a process holds of a blob live in memory no file backs.
    const anonMiB = (pid: number) => residentMiB(pid, "RssAnon");
    await click(browser, '[data-nav="playlists"]');
    await waitFor(browser, "[data-picker='playlists']");
    const pid = network();
    expect(pid).toBeDefined();
    const idle = residentMiB(pid!);
    const idleAnon = anonMiB(pid!);

    const input = await browser.$('[data-picker="playlists"]');
    for (let list = 0; list < 3; list++) {
      await input.addValue(paths.slice(list * 10, list * 10 + 10).join("\n"));
      await browser.waitUntil(
        async () => (await browser.$$("[data-playlist-card]").length) === list + 1,
        { timeout: 30_000, interval: 100, timeoutMsg: "the playlist never showed" },
      );
    }
    await browser.waitUntil(
      async () => {
        const lists = await storedPlaylists(browser);
        return lists.length === 3 && lists.every((list) => list.whole === 10);
      },
      { timeout: 180_000, interval: 250, timeoutMsg: "the playlists' audio was never stored" },
    );
    // What is stored lives in the store's files. A process that kept it would hold it for the
    // page's life; given back, it settles well under that: some 20–40 MB above idle on 15 cores.
    const HELD_AT_MOST_MIB = 64;
    // Of it, what no file backs: a copy read back while its pieces lived shared their bytes
    // there (812 MiB after a season's 300 routines); let go, some tens of MiB stay.
    const ANON_AT_MOST_MIB = 40;
    let settled = Infinity;
    let settledAnon = Infinity;
    await browser
      .waitUntil(
        async () => {
          settled = residentMiB(pid!);
          settledAnon = anonMiB(pid!);
          return settled - idle < HELD_AT_MOST_MIB && settledAnon - idleAnon < ANON_AT_MOST_MIB;
        },
        { timeout: 60_000, interval: 500 },
      )
      .catch(() => {});
    console.log(
      `network process: idle ${idle.toFixed(0)} MiB (${idleAnon.toFixed(0)} anon), ` +
        `settled ${settled.toFixed(0)} MiB (${settledAnon.toFixed(0)} anon)`,
    );
    expect(settled - idle).toBeLessThan(HELD_AT_MOST_MIB);
    expect(settledAnon - idleAnon).toBeLessThan(ANON_AT_MOST_MIB);
  });

  it("brings back a season's playlists at start: the first screen's first, then every card in order, never an empty state", async () => {
    const folder = newTempDir("rivo-season-start-");
    folders.push(folder);
    const lists = 14;
    const paths = Array.from({ length: lists }, (_, i) => {
      const path = join(folder, `Routine ${i + 1}.wav`);
      writeFileSync(path, toneWav(2, 300 + 20 * i, 44100));
      return path;
    });
    const dataDir = newDataDir();
    const { browser } = await open(dataDir);
    await click(browser, '[data-nav="playlists"]');
    const input = await browser.$('[data-picker="playlists"]');
    for (const [i, path] of paths.entries()) {
      await input.addValue(path);
      await browser.waitUntil(
        async () => (await browser.$$("[data-playlist-card]").length) === i + 1,
        { timeout: 30_000, interval: 100, timeoutMsg: "the playlist never showed" },
      );
    }
    await browser.waitUntil(
      async () => {
        const stored = await storedPlaylists(browser);
        return stored.length === lists && stored.every((list) => list.whole === 1);
      },
      { timeout: 60_000, interval: 250, timeoutMsg: "the playlists' audio was never stored" },
    );
    await sessions.pop()!.stop();

    const restarted = (await open(dataDir)).browser;
    await click(restarted, '[data-nav="playlists"]');
    const seen = await inPage(
      restarted,
      `let falseEmpty = false;
       for (;;) {
         if (document.body.textContent.includes("No playlists yet")) falseEmpty = true;
         const names = [...document.querySelectorAll("[data-playlist-card] .card-name")]
           .map((name) => name.textContent);
         if (names.length >= ${lists}) return { names, falseEmpty };
         await new Promise((r) => requestAnimationFrame(r));
       }`,
    );
    expect(seen).toEqual({
      names: Array.from({ length: lists }, (_, i) => `Playlist ${i + 1}`),
      falseEmpty: false,
    });
    // Each plays from its stored copy once its audio is looked up.
    await restarted.waitUntil(
      () => restarted.execute(() => !document.querySelector("[data-storage-progress]")),
      { timeout: 15000, interval: 200, timeoutMsg: "the stored lists never finished loading" },
    );
    expect(await notices(restarted)).toEqual([]);
  });

  // A page going away while it loads its lists cannot read their audio any more; it must not
  // take that for audio that is gone.
  it("keeps the queue and the playlists whole when the page is reloaded while they load", async () => {
    const folder = newTempDir("rivo-stick-");
    folders.push(folder);
    const names = ["Vault", "Bars", "Beam", "Floor", "Rings", "Pommel"];
    const paths = names.map((name, i) => {
      const path = join(folder, `${name}.wav`);
      writeFileSync(path, toneWav(20, 330 + 110 * i));
      return path;
    });
    const { browser } = await open();
    await click(browser, '[data-nav="playlists"]');
    await (await browser.$('[data-picker="playlists"]')).addValue(paths.join("\n"));
    await waitFor(browser, "[data-playlist-card]");
    await sendToSession(browser);
    await browser.waitUntil(
      async () =>
        (await storedPlaylists(browser))[0]?.whole === names.length &&
        (await storedQueueLength(browser)) === names.length,
      { timeout: 30000, interval: 200, timeoutMsg: "the lists were never stored whole" },
    );

    // Each reload comes as soon as the page before it is up, while it still reads the lists.
    for (let reload = 0; reload < 12; reload++) await reloadPage(browser);
    await waitFor(browser, "[data-playlist-card]");
    expect(await storedPlaylists(browser)).toEqual([
      { name: "Playlist 1", claimed: names.length, whole: names.length },
    ]);
    expect(await storedQueueLength(browser)).toBe(names.length);
    expect(await notices(browser)).toEqual([]);
  });

  it("on a full disk, an import ends stored or with the notice, and a restart claims no missing audio", async () => {
    const dataDir = newDataDir();
    const data = join(dataDir, "data");
    mkdirSync(data, { recursive: true });
    execFileSync("mount", ["-t", "tmpfs", "-o", "size=30m", "tmpfs", data]);
    mounts.push(data);

    const { browser } = await open(dataDir);
    await click(browser, '[data-nav="playlists"]');
    // Twenty WAVs of 4.2 MB made in the page: 84 MB for a 30 MB file system.
    await inPage(
      browser,
      `const dt = new DataTransfer();
       for (let i = 1; i <= 20; i++) {
         const bytes = new Uint8Array(4200000);
         const view = new DataView(bytes.buffer);
         const text = (at, s) => [...s].forEach((c, k) => (bytes[at + k] = c.charCodeAt(0)));
         text(0, "RIFF"); view.setUint32(4, bytes.length - 8, true); text(8, "WAVEfmt ");
         view.setUint32(16, 16, true); view.setUint16(20, 1, true); view.setUint16(22, 1, true);
         view.setUint32(24, 8000, true); view.setUint32(28, 16000, true);
         view.setUint16(32, 2, true); view.setUint16(34, 16, true);
         text(36, "data"); view.setUint32(40, bytes.length - 44, true);
         for (let s = 44; s < bytes.length; s += 2) view.setInt16(s, Math.round(Math.sin(s / 20) * 8000), true);
         dt.items.add(new File([bytes], "Tone " + String(i).padStart(2, "0") + ".wav", { type: "audio/wav" }));
       }
       const input = document.querySelector('[data-picker="playlists"]');
       input.files = dt.files;
       input.dispatchEvent(new Event("change", { bubbles: true }));
       return true;`,
    );

    // Either refused up front, or the notice names what was not kept, or every byte is stored.
    let outcome = "";
    await browser.waitUntil(
      async () => {
        const shown = await notices(browser);
        if (shown.length > 0) {
          outcome = shown.join(" ");
          return true;
        }
        const stored = await storedPlaylists(browser);
        if (stored[0]?.whole === 20) outcome = "stored";
        return outcome === "stored";
      },
      { timeout: 90000, interval: 500, timeoutMsg: "neither stored nor a notice" },
    );
    expect(outcome).toMatch(/^(stored|Not enough space on this device|Changes not saved)/);

    const session = sessions.pop()!;
    await session.stop();
    const restarted = await open(dataDir);
    await restarted.browser.pause(2000);
    for (const list of await storedPlaylists(restarted.browser)) {
      expect(list.whole, `${list.name} claims audio it does not have`).toBe(list.claimed);
    }
    // The one import gave at most one playlist; its card counts only tracks with audio.
    await click(restarted.browser, '[data-nav="playlists"]');
    await restarted.browser.pause(500);
    const cards = await restarted.browser.execute(() =>
      [...document.querySelectorAll("[data-playlist-card] .card-meta")].map((e) => e.textContent),
    );
    const stored = await storedPlaylists(restarted.browser);
    expect(cards).toHaveLength(stored.length);
    if (stored[0]) expect(cards[0]).toMatch(new RegExp(`^${stored[0].claimed} tracks?\\b`));
  });

  it("stores a long file in pieces with the share kept shown, and plays it to its end from the store after a restart", async () => {
    const folder = newTempDir("rivo-stick-");
    folders.push(folder);
    const path = join(folder, "Long Floor.wav");
    // 43 minutes of tone: about 42 MB, several pieces.
    writeFileSync(path, toneWav(2600, 330));
    const dataDir = newDataDir();
    const { browser } = await open(dataDir);
    await watchStorageProgress(browser);
    await click(browser, '[data-nav="playlists"]');
    const input = await browser.$('[data-picker="playlists"]');
    await input.addValue(path);
    await browser.waitUntil(async () => (await storedPlaylists(browser))[0]?.whole === 1, {
      timeout: 90000,
      interval: 200,
      timeoutMsg: "the long file was never stored",
    });
    await browser.waitUntil(
      () => browser.execute(() => !document.querySelector("[data-storage-progress]")),
      { timeout: 15000, interval: 100, timeoutMsg: "the progress line stayed" },
    );
    const shown = await seenStorageProgress(browser);
    const percents = shown.map((text) => {
      const match = /^Storing audio 1 of 1… (\d+) %$/.exec(text);
      expect(match, `progress line "${text}"`).not.toBeNull();
      return Number(match![1]);
    });
    expect(percents.length).toBeGreaterThan(1);
    expect(percents).toEqual([...percents].sort((a, b) => a - b));
    expect(percents.every((percent) => percent >= 0 && percent <= 100)).toBe(true);

    rmSync(folder, { recursive: true, force: true });
    await sessions.pop()!.stop();
    const restarted = (await open(dataDir)).browser;
    await click(restarted, '[data-nav="playlists"]');
    await waitFor(restarted, "[data-playlist-card]");
    await sendToSession(restarted);
    await click(restarted, '[data-nav="player"]');
    await waitFor(restarted, "[data-main-button]");
    await watchAudio(restarted);
    // What the card says between the press and the sound (the element is known from its play).
    await restarted.execute(() => {
      const w = window as unknown as { __audio?: HTMLMediaElement; __wait: unknown };
      const wait = { pressedAt: performance.now(), soundAt: 0, lines: [] as string[] };
      w.__wait = wait;
      const timer = setInterval(() => {
        const line = document.querySelector(".now-playing-sub")?.textContent ?? "";
        if (line !== wait.lines.at(-1)) wait.lines.push(line);
        if ((w.__audio?.currentTime ?? 0) > 0) {
          wait.soundAt = performance.now();
          clearInterval(timer);
        }
      }, 20);
    });
    await click(restarted, "[data-main-button]");
    await restarted.waitUntil(async () => (await audioClock(restarted)).at > 0, {
      timeout: 30000,
      interval: 100,
      timeoutMsg: "the long track never sounded",
    });
    const wait = await restarted.execute(
      () =>
        (window as unknown as { __wait: { pressedAt: number; soundAt: number; lines: string[] } })
          .__wait,
    );
    // A start that keeps the coach waiting says so; once the sound comes, it reads "Playing".
    if (wait.soundAt - wait.pressedAt > 1500) expect(wait.lines).toContain("Loading…");
    await waitForText(restarted, ".now-playing-sub", (t) => t === "Playing");
    // Its last seconds come from the last piece.
    const { duration } = await audioClock(restarted);
    expect(duration).toBeGreaterThan(2590);
    await restarted.execute((to: number) => {
      (window as unknown as { __audio: HTMLMediaElement }).__audio.currentTime = to;
    }, duration - 2);
    await restarted.waitUntil(
      () => restarted.execute(() => (window as unknown as { __ended?: boolean }).__ended === true),
      { timeout: 30000, interval: 100, timeoutMsg: "the long track never played to its end" },
    );
    expect(await notices(restarted)).toEqual([]);
  });
});
