// What a session is and is not: a row pressed with no session running plays that one track and
// stops at its end; a finished session stays finished only until other music is put in the queue.
import { afterEach, describe, expect, it } from "vitest";
import { startPlayer, type PlayerSession } from "./harness";
import {
  click,
  clickButton,
  pickFiles,
  queueAsPlaylist,
  recordSession,
  sessionRecord,
  textsOf,
  isPlaying,
} from "./fixtures/page";
import { DOUBLE_TAP_MS } from "../pages/playback/inputs/press-guard";
import { wavFile } from "./fixtures/wav";
import { resizeInner } from "./fixtures/window";
import { startsAtOnce } from "./fixtures/settings";

let session: PlayerSession | null = null;

afterEach(async () => {
  await session?.stop();
  session = null;
});

type Browser = WebdriverIO.Browser;

const present = (browser: Browser, selector: string) =>
  browser.execute((s: string) => !!document.querySelector(s), selector);

/** Picks the tones as one new playlist on the Playlists page. */
async function addPlaylist(browser: Browser, files: ReturnType<typeof wavFile>[], count: number) {
  await click(browser, '[data-nav="playlists"]');
  await pickFiles(browser, "playlists", files);
  await browser.waitUntil(
    async () => (await textsOf(browser, "[data-playlist-card]")).length === count,
    { timeout: 15000, interval: 50 },
  );
}

async function openWithQueue(files: ReturnType<typeof wavFile>[]): Promise<Browser> {
  session = await startPlayer();
  const { browser } = session;
  await startsAtOnce(browser);
  await resizeInner(browser, 1280, 800);
  await queueAsPlaylist(browser, files);
  return browser;
}

describe("outside a session", () => {
  it("a pressed row plays its track and stops at its end: no gap, no next track", async () => {
    const browser = await openWithQueue([wavFile("A.wav", 2, 440), wavFile("B.wav", 2, 550)]);
    await recordSession(browser);
    await click(browser, "[data-queue-row]:nth-child(1)");
    await browser.waitUntil(async () => (await sessionRecord(browser)).plays.length === 1, {
      timeout: 5000,
      interval: 50,
    });
    // Past the end, and past where a 10 s gap's countdown would have shown.
    await browser.pause(4000);
    expect((await sessionRecord(browser)).plays).toHaveLength(1);
    expect(await present(browser, ".big-clock.is-countdown")).toBe(false);
    expect(await textsOf(browser, "[data-session-button]")).toEqual(["Start Session"]);
  });
});

describe("a finished session", () => {
  it("Exit Fullscreen on the Coach View's complete panel closes the view and ends the completion", async () => {
    const browser = await openWithQueue([wavFile("A.wav", 1, 440)]);
    await click(browser, '[aria-label="Enter fullscreen mode"]');
    await browser.waitUntil(() => present(browser, "[data-coach-view]"), { timeout: 5000 });
    await click(browser, "[data-coach-main]");
    await browser.waitUntil(() => present(browser, "[data-coach-complete]"), {
      timeout: 20000,
      interval: 50,
      timeoutMsg: "the session never completed",
    });
    await clickButton(browser, "Exit Fullscreen", "[data-coach-complete]");
    await browser.waitUntil(async () => !(await present(browser, "[data-coach-view]")), {
      timeout: 5000,
      timeoutMsg: "the Coach View stayed open",
    });
    // The main screen shows the queue ready again, not the completion cover.
    expect(await present(browser, "[data-complete-cover]")).toBe(false);
    expect(await textsOf(browser, "[data-session-button]")).toEqual(["Start Session"]);
  });

  it("gives way to the next playlist: no complete cover over new music", async () => {
    const browser = await openWithQueue([wavFile("A.wav", 1, 440)]);
    await click(browser, "[data-session-button]");
    await browser.waitUntil(() => present(browser, "[data-complete-cover]"), {
      timeout: 20000,
      interval: 50,
      timeoutMsg: "the session never completed",
    });
    await addPlaylist(browser, [wavFile("B.wav", 1, 550)], 2);
    await click(browser, '[data-nav="player"]');
    await click(browser, ".playlist-rows .playlist-row:nth-child(2) [data-row-menu]");
    await clickButton(browser, "Load", ".playlist-rows .playlist-row:nth-child(2)");
    await browser.waitUntil(async () => !(await present(browser, "[data-complete-cover]")), {
      timeout: 5000,
      interval: 50,
      timeoutMsg: "the complete cover stayed over the new queue",
    });
    expect(await textsOf(browser, "[data-queue-row] .queue-title")).toEqual(["B"]);
  });
});

describe("keys under an open dialog", () => {
  const press = (browser: Browser, code: string, key: string) =>
    browser.execute(
      (c: string, k: string) =>
        document.body.dispatchEvent(
          new KeyboardEvent("keydown", { key: k, code: c, bubbles: true }),
        ),
      code,
      key,
    );

  it("Space leaves the music alone; Escape answers with the safe button", async () => {
    const browser = await openWithQueue([wavFile("Long.wav", 30, 440)]);
    await click(browser, "[data-main-button]");
    await browser.waitUntil(() => isPlaying(browser), { timeout: 5000, interval: 50 });
    // A second tap this soon after the start would be taken for a double tap's echo.
    await browser.pause(DOUBLE_TAP_MS);
    await click(browser, "[data-main-button]");
    expect(await present(browser, '[data-dialog="pause-session"]')).toBe(true);
    await press(browser, "Space", " ");
    await browser.pause(300);
    expect(await isPlaying(browser)).toBe(true);
    await press(browser, "Escape", "Escape");
    await browser.waitUntil(async () => !(await present(browser, "[data-dialog]")), {
      timeout: 3000,
      interval: 50,
      timeoutMsg: "Escape left the dialog open",
    });
    expect(await isPlaying(browser)).toBe(true);
  });
});

describe("narrowing the window", () => {
  it("on the Settings page shows the Settings tab of the compact layout", async () => {
    session = await startPlayer();
    const { browser } = session;
    await resizeInner(browser, 1280, 800);
    await click(browser, '[data-nav="settings"]');
    await resizeInner(browser, 800, 600);
    await browser.waitUntil(() => present(browser, '[data-section="settings"]'), {
      timeout: 5000,
      interval: 50,
      timeoutMsg: "the compact layout showed no section",
    });
  });
});

describe("deleting saved playlists", () => {
  const dialogs = (browser: Browser) =>
    browser.execute(() =>
      [...document.querySelectorAll(".dialog-layer [data-dialog]")].map(
        (d) => d.querySelector(".dialog-heading")?.textContent,
      ),
    );

  it("asks before one or all go, and Cancel keeps them", async () => {
    session = await startPlayer();
    const { browser } = session;
    await resizeInner(browser, 1280, 800);
    await addPlaylist(browser, [wavFile("A.wav", 1), wavFile("B.wav", 1, 550)], 1);
    await addPlaylist(browser, [wavFile("C.wav", 1, 660)], 2);
    await click(browser, '[data-nav="player"]');
    await click(browser, ".playlist-rows .playlist-row:nth-child(1) [data-row-menu]");
    await click(browser, ".playlist-rows .playlist-row:nth-child(1) .row-delete");
    expect(await dialogs(browser)).toEqual(["Delete Playlist?"]);
    expect(await textsOf(browser, '[data-dialog="delete-playlist"] .confirmation-note')).toEqual([
      "2 tracks",
    ]);
    await clickButton(browser, "Cancel");
    expect(await textsOf(browser, ".playlist-rows .playlist-row")).toHaveLength(2);

    await click(browser, '[data-nav="playlists"]');
    await clickButton(browser, "Clear All");
    expect(await dialogs(browser)).toEqual(["Delete all 2 playlists?"]);
    await clickButton(browser, "Yes, Delete");
    await browser.waitUntil(
      async () => (await textsOf(browser, "[data-playlist-card]")).length === 0,
      {
        timeout: 5000,
        interval: 50,
        timeoutMsg: "the playlists stayed",
      },
    );
  });
});
