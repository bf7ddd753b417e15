// "Undo" in the real executable: a deleted playlist, a routine taken out of one and a cleared
// session playlist come back as they were, audio included; a player closed while "Undo" is still
// offered comes back with everything.
import { describe, expect, it } from "vitest";
import { playersOfThisFile, shot } from "./fixtures/players";
import { newDataDir } from "./harness";
import {
  click,
  clickButton,
  pickFiles,
  queueAsPlaylist,
  sendToSession,
  textOf,
  textsOf,
} from "./fixtures/page";
import { auditStore } from "./fixtures/store";
import { wavFile } from "./fixtures/wav";

type Browser = WebdriverIO.Browser;

const { openPlayer, stopNow } = playersOfThisFile();

async function until(browser: Browser, check: () => Promise<boolean>, what: string) {
  await browser.waitUntil(check, { timeout: 15000, interval: 50, timeoutMsg: what });
}

const cardNames = (browser: Browser) => textsOf(browser, "[data-playlist-card] .card-name");
const offer = (browser: Browser) => textOf(browser, '[data-text="undo"]');

/** Each stored playlist as "name: claimed/whole". */
async function stored(browser: Browser): Promise<string[]> {
  const audit = await auditStore(browser);
  return audit.playlists.map((list) => `${list.name}: ${list.claimed}/${list.whole}`);
}

/** The tempo field of a playlist routine's sheet, opened from its row in the playlist editor. */
async function sheetTempo(browser: Browser, title: string, change?: string): Promise<string> {
  const text = await browser.execute(
    (name: string, typed: string | null) => {
      const row = [...document.querySelectorAll("[data-edit-row]")].find(
        (r) => r.querySelector(".card-track-title")?.textContent === name,
      );
      row?.querySelector<HTMLElement>("[data-routine-open]")?.click();
      const field = document.querySelector<HTMLInputElement>('[data-routine-field="tempoPercent"]');
      if (!field) return null;
      if (typed !== null) {
        field.value = typed;
        field.dispatchEvent(new Event("change", { bubbles: true }));
      }
      return field.value;
    },
    title,
    change ?? null,
  );
  if (text === null) throw new Error(`no sheet for ${title}`);
  await clickButton(
    browser,
    change === undefined ? "Cancel" : "Save",
    '[data-dialog="routine-sheet"]',
  );
  return text;
}

/** Two playlists, "Playlist 1" (Alpha, Bravo at 110 %, Charlie) and "Playlist 2" (Delta), stored. */
async function twoPlaylists(browser: Browser) {
  await click(browser, '[data-tab="playlists"]');
  await pickFiles(browser, "playlists", [
    wavFile("Alpha.wav", 3),
    wavFile("Bravo.wav", 3, 550),
    wavFile("Charlie.wav", 3, 660),
  ]);
  await until(browser, async () => (await cardNames(browser)).length === 1, "no first playlist");
  await pickFiles(browser, "playlists", [wavFile("Delta.wav", 3, 770)]);
  await until(browser, async () => (await cardNames(browser)).length === 2, "no second playlist");
  await click(browser, "[data-playlist-card]:first-child [data-playlist-edit]");
  expect(await sheetTempo(browser, "Bravo", "10")).toBe("10");
  await click(browser, "[data-playlist-card]:first-child [data-playlist-edit]");
  await until(
    browser,
    async () => (await stored(browser)).join() === "Playlist 1: 3/3,Playlist 2: 1/1",
    "the playlists were never stored whole",
  );
}

describe("undo", () => {
  it("brings a deleted playlist back in its place, settings and audio included, and it plays", async () => {
    const { browser } = await openPlayer(800, 600);
    await twoPlaylists(browser);

    await click(browser, "[data-playlist-card] .card-trash");
    await clickButton(browser, "Yes, Delete");
    await until(browser, async () => (await cardNames(browser)).length === 1, "never deleted");
    expect(await offer(browser)).toBe('Deleted "Playlist 1"');
    await shot(browser, "undo-offer-compact");
    // Until the offer ends, the local database still keeps the playlist and its audio.
    expect(await stored(browser)).toEqual(["Playlist 1: 3/3", "Playlist 2: 1/1"]);

    await click(browser, "[data-undo]");
    expect(await cardNames(browser)).toEqual(["Playlist 1", "Playlist 2"]);
    expect(await offer(browser)).toBeNull();
    await click(browser, "[data-playlist-card]:first-child [data-playlist-edit]");
    expect(await textsOf(browser, "[data-edit-row] .card-track-title")).toEqual([
      "Alpha",
      "Bravo",
      "Charlie",
    ]);
    expect(await sheetTempo(browser, "Bravo")).toBe("10");
    await click(browser, "[data-playlist-card]:first-child [data-playlist-edit]");

    // Its audio plays: sent to the empty queue (nothing asked) and started.
    await browser.execute(() => {
      const play = HTMLMediaElement.prototype.play;
      HTMLMediaElement.prototype.play = function (this: HTMLMediaElement) {
        (window as unknown as { __audio: HTMLMediaElement }).__audio = this;
        return play.call(this);
      };
    });
    await sendToSession(browser, "[data-playlist-card]:first-child");
    await click(browser, '[data-tab="nowplaying"]');
    await click(browser, ".compact-main-button");
    await until(
      browser,
      () =>
        browser.execute(() => {
          const audio = (window as unknown as { __audio?: HTMLMediaElement }).__audio;
          return !!audio && !audio.paused && audio.currentTime > 0.2;
        }),
      "the restored playlist never played",
    );
    expect(await textOf(browser, '[data-text="compact-title"]')).toBe("Alpha");
  });

  it("takes a routine out of a playlist and puts it back in its place with Undo", async () => {
    const { browser } = await openPlayer(1280, 800);
    await click(browser, '[data-nav="playlists"]');
    await pickFiles(browser, "playlists", [
      wavFile("Alpha.wav", 2),
      wavFile("Bravo.wav", 2, 550),
      wavFile("Charlie.wav", 2, 660),
    ]);
    await until(browser, async () => (await cardNames(browser)).length === 1, "no playlist");
    await click(browser, "[data-playlist-edit]");
    const rows = () => textsOf(browser, "[data-edit-row] .card-track-title");
    await click(browser, '[aria-label="Remove Bravo from Playlist 1"]');
    expect(await rows()).toEqual(["Alpha", "Charlie"]);
    expect(await offer(browser)).toBe('Removed "Bravo" from "Playlist 1"');
    await click(browser, "[data-undo]");
    expect(await rows()).toEqual(["Alpha", "Bravo", "Charlie"]);
    expect(await textOf(browser, "[data-playlist-card] .card-meta")).toMatch(/^3 tracks/);
  });

  it("brings back a cleared session playlist with its hidden routine still hidden", async () => {
    const { browser } = await openPlayer(1280, 800);
    await queueAsPlaylist(browser, [
      wavFile("Alpha.wav", 2),
      wavFile("Bravo.wav", 2, 550),
      wavFile("Charlie.wav", 2, 660),
    ]);
    const titles = () => textsOf(browser, "[data-queue-row] .queue-title");
    await click(browser, '[data-queue-row]:nth-child(2) [aria-label^="Hide"]');
    expect(await titles()).toEqual(["Alpha", "Charlie"]);
    // No session runs: the queue is cleared at once, and "Undo" offered.
    await click(browser, "[data-queue-clear]");
    await until(browser, async () => (await titles()).length === 0, "the queue stayed");
    expect(await offer(browser)).toBe("Session playlist cleared");
    await shot(browser, "undo-offer-wide");
    await click(browser, "[data-undo]");
    expect(await titles()).toEqual(["Alpha", "Charlie"]);
    expect(await textOf(browser, "[data-queue-restore]")).toBe("Restore (1)");
    expect(await textOf(browser, '[data-text="queue-name"]')).toBe("Playlist 1");
  });

  it("a player closed while Undo is offered comes back with everything", async () => {
    const dataDir = newDataDir();
    const first = await openPlayer(800, 600, dataDir);
    await twoPlaylists(first.browser);
    await click(first.browser, "[data-playlist-card]:nth-child(2) .card-trash");
    await clickButton(first.browser, "Yes, Delete");
    await until(first.browser, async () => (await offer(first.browser)) !== null, "no offer");
    await stopNow(first);

    const { browser } = await openPlayer(800, 600, dataDir);
    await click(browser, '[data-tab="playlists"]');
    await until(browser, async () => (await cardNames(browser)).length === 2, "a playlist lost");
    expect(await stored(browser)).toEqual(["Playlist 1: 3/3", "Playlist 2: 1/1"]);
    await click(browser, "[data-playlist-card]:first-child [data-playlist-edit]");
    expect(await sheetTempo(browser, "Bravo")).toBe("10");
  });
});
