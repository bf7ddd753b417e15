// The phone page in a real phone browser (Chromium) on the loopback address: it shows the
// routine the player plays, and its Pause, confirmed on the phone, pauses the player.
import { afterEach, describe, expect, it } from "vitest";
import { freePort, startPlayer, type PlayerSession } from "./harness";
import { click, clickButton, queueAsPlaylist } from "./fixtures/page";
import { startPhoneBrowser, type PhoneBrowser } from "./fixtures/phone-browser";
import { switchRemoteOn } from "./fixtures/phone-remote";
import { keepSettings, startsAtOnce } from "./fixtures/settings";
import { wavFile } from "./fixtures/wav";
import { resizeInner } from "./fixtures/window";

type Browser = WebdriverIO.Browser;

let session: PlayerSession | null = null;
let phoneBrowser: PhoneBrowser | null = null;

afterEach(async () => {
  await phoneBrowser?.stop();
  phoneBrowser = null;
  await session?.stop();
  session = null;
});

/** Catches the page's audio element as it is first asked to play. */
async function catchAudio(browser: Browser): Promise<void> {
  await browser.execute(() => {
    const page = window as unknown as { __audio?: HTMLMediaElement };
    const play = HTMLMediaElement.prototype.play;
    HTMLMediaElement.prototype.play = function (this: HTMLMediaElement) {
      page.__audio ??= this;
      return play.call(this);
    };
  });
}

const player = (browser: Browser) =>
  browser.execute(() => {
    const audio = (window as unknown as { __audio?: HTMLMediaElement }).__audio;
    return {
      playing: !!audio && !audio.paused,
      dialogs: document.querySelectorAll(".dialog-layer [data-dialog]").length,
    };
  });

const phoneText = (browser: Browser, name: string) =>
  browser.execute(
    (field: string) => document.querySelector(`[data-phone="${field}"]`)?.textContent ?? "",
    name,
  );

async function phoneShows(browser: Browser, name: string, wanted: RegExp) {
  let last = "";
  await browser
    .waitUntil(async () => wanted.test((last = await phoneText(browser, name))), {
      timeout: 20000,
      interval: 100,
    })
    .catch(() => {
      throw new Error(`the phone's ${name} never matched ${String(wanted)}; last "${last}"`);
    });
}

describe("the phone page", () => {
  it("shows the playing routine, and its Pause, confirmed on the phone, pauses the player", async () => {
    session = await startPlayer();
    const { browser } = session;
    await startsAtOnce(browser);
    await resizeInner(browser, 1280, 800);
    await queueAsPlaylist(browser, [wavFile("Beam.wav", 60), wavFile("Floor.wav", 60, 660)]);
    await catchAudio(browser);
    const port = await freePort();
    const codes = await switchRemoteOn(browser, port);
    await clickButton(browser, "Start Session");
    await browser.waitUntil(async () => (await player(browser)).playing, {
      timeout: 20000,
      interval: 50,
      timeoutMsg: "the session never started",
    });

    phoneBrowser = await startPhoneBrowser();
    const phone = phoneBrowser.browser;
    await phone.url(`http://127.0.0.1:${port}/#token=${codes.control}`);
    await phoneShows(phone, "title", /^Beam$/);
    await phoneShows(phone, "status", /^playing$/);
    await phoneShows(phone, "next", /Floor/);
    await phoneShows(phone, "clock", /^00:0\d \/ 01:00$/);

    // The first press only asks, on the phone; the music goes on.
    await phone.$("button=Pause").click();
    await phone.$('[role="dialog"]').waitForExist({ timeout: 5000 });
    expect(await phone.$('[role="dialog"]').getAttribute("aria-label")).toBe("Pause the routine?");
    expect((await player(browser)).playing).toBe(true);

    await phone.$("button=Yes, Pause").click();
    await browser.waitUntil(async () => !(await player(browser)).playing, {
      timeout: 20000,
      interval: 50,
      timeoutMsg: "the player never paused",
    });
    expect((await player(browser)).dialogs).toBe(0);
    await phoneShows(phone, "status", /^paused$/);
    expect(await phone.$("button=Resume").isExisting()).toBe(true);

    // The remote switched off: the phone says so plainly, and comes back by itself.
    const remoteSwitch = '[data-setting="phoneRemote"] [role="switch"]';
    await click(browser, remoteSwitch);
    await phoneShows(phone, "link", /switched off on the player/);
    await click(browser, remoteSwitch);
    await phone.$('[data-phone="link"]').waitForExist({ reverse: true, timeout: 20000 });
    await phoneShows(phone, "title", /^Beam$/);
  }, 300_000);

  it("in a gap offers Hold, which holds the countdown, and Start Now, which starts the next routine", async () => {
    session = await startPlayer();
    const { browser } = session;
    // A 30 s gap: the phone acts long before a loaded machine would count it out.
    await keepSettings(browser, { countdownSeconds: 0, gapSeconds: 30 });
    await resizeInner(browser, 1280, 800);
    await queueAsPlaylist(browser, [wavFile("Short.wav", 2), wavFile("Then.wav", 60, 660)]);
    await catchAudio(browser);
    const port = await freePort();
    const codes = await switchRemoteOn(browser, port);
    await clickButton(browser, "Start Session");

    phoneBrowser = await startPhoneBrowser();
    const phone = phoneBrowser.browser;
    await phone.url(`http://127.0.0.1:${port}/#token=${codes.control}`);
    await phoneShows(phone, "status", /^countdown$/);
    await phoneShows(phone, "title", /^Short$/);

    await phone.$("button=Hold").click();
    await phoneShows(phone, "held", /^Countdown held$/);
    expect(await phone.$("button=Resume").isExisting()).toBe(true);
    expect((await player(browser)).dialogs).toBe(0);

    await phone.$("button=Start Now").click();
    await phoneShows(phone, "title", /^Then$/);
    await phoneShows(phone, "status", /^playing$/);
    expect((await player(browser)).playing).toBe(true);
  }, 300_000);
});
