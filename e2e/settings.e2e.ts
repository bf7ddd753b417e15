// The settings a coach changes act on the session at once, and are still there after a restart.
import { afterEach, describe, expect, it } from "vitest";
import { startPlayer, type PlayerSession } from "./harness";
import {
  click,
  clickButton,
  pressAt,
  queueAsPlaylist,
  textOf,
  textsOf,
  waitForText,
} from "./fixtures/page";
import { keptRecord, PREFERENCES_KEY, reloadPage, startsAtOnce } from "./fixtures/settings";
import { wavFile } from "./fixtures/wav";
import { resizeInner } from "./fixtures/window";

type Browser = WebdriverIO.Browser;

let sessions: PlayerSession[] = [];

afterEach(async () => {
  for (const session of sessions) await session.stop();
  sessions = [];
});

async function open(dataDir?: string): Promise<PlayerSession> {
  const session = await startPlayer({ dataDir });
  sessions.push(session);
  await resizeInner(session.browser, 1280, 800);
  return session;
}

const present = (browser: Browser, selector: string) =>
  browser.execute((s: string) => !!document.querySelector(s), selector);

/** Flips the named switch on the wide Settings page. */
async function flip(browser: Browser, label: string) {
  await click(browser, '[data-nav="settings"]');
  await click(browser, `.settings-page [role=switch][aria-label="${label}"]`);
}

/** The wide Settings page's row for a field: its value or its switch position. */
function settingShown(browser: Browser, field: string) {
  return browser.execute((f: string) => {
    const row = document.querySelector(`.settings-page [data-setting="${f}"]`);
    const value = row?.querySelector(".stepper-value")?.textContent;
    return value ?? row?.querySelector("[role=switch]")?.getAttribute("aria-checked") ?? null;
  }, field);
}

interface Moment {
  /** The queue row reading "Now Playing", if any. */
  playing: string | null;
  /** "{digits} {title}" of the Coach View's cover, if shown. */
  cover: string | null;
  session: string;
  /** A countdown's seconds shown anywhere on the main screen or the Coach View. */
  seconds: string[];
}

/** Samples the screens from inside the page, where no moment is missed; keeps each change. */
async function watchScreens(browser: Browser): Promise<void> {
  await browser.execute(() => {
    const moments: Moment[] = [];
    const text = (selector: string) => document.querySelector(selector)?.textContent ?? null;
    setInterval(() => {
      const row = [...document.querySelectorAll("[data-queue-row]")].find(
        (r) => r.querySelector(".queue-status")?.textContent === "Now Playing",
      );
      const digits = text('[data-text="cover-digits"]');
      const seconds = [
        ".big-clock.is-countdown",
        ".main-countdown",
        ".coach-main-count",
        ".coach-figure-big.is-countdown",
        '[data-text="cover-digits"]',
      ]
        .map((selector) => text(selector))
        .filter((value): value is string => value !== null);
      for (const status of document.querySelectorAll(".queue-status, .up-next-status")) {
        if (/^Gap: \d+s$/.test(status.textContent ?? "")) seconds.push(status.textContent!);
      }
      const moment: Moment = {
        playing: row?.querySelector(".queue-title")?.textContent ?? null,
        cover: digits === null ? null : `${digits} ${text('[data-text="cover-title"]')}`,
        session: text("[data-session-button]") ?? "",
        seconds,
      };
      const last = moments[moments.length - 1];
      if (!last || JSON.stringify(last) !== JSON.stringify(moment)) moments.push(moment);
    }, 20);
    (window as unknown as { __moments: Moment[] }).__moments = moments;
  });
}

const moments = (browser: Browser) =>
  browser.execute(() => (window as unknown as { __moments: Moment[] }).__moments);

/** Each title as it became the playing one, in order. */
async function plays(browser: Browser): Promise<string[]> {
  const titles: string[] = [];
  let before: string | null = null;
  for (const moment of await moments(browser)) {
    if (moment.playing && moment.playing !== before) titles.push(moment.playing);
    before = moment.playing;
  }
  return titles;
}

const tones = () => [wavFile("A tone.wav", 1, 440), wavFile("B tone.wav", 1, 660)];

describe("settings that act on the session", () => {
  it("Autoplay Next Track off: after a play the next track waits, ready and named, for the coach", async () => {
    const { browser } = await open();
    await startsAtOnce(browser);
    await flip(browser, "Autoplay Next Track");
    await click(browser, '[data-nav="player"]');
    await queueAsPlaylist(browser, tones());
    const [a, b] = await textsOf(browser, "[data-queue-row] .queue-title");
    // A 5 s gap, which an autoplaying session would count down and then leave.
    await click(browser, "[data-stepper=Gap] [aria-label='Gap down']");
    await watchScreens(browser);

    await click(browser, "[data-main-button]");
    await waitForText(browser, '[data-text="title"]', (t) => t === b);
    await browser.waitUntil(async () => (await plays(browser)).length === 1, {
      timeout: 10000,
      interval: 50,
    });
    // Well past the gap: still waiting, never counting down.
    await browser.pause(6500);
    expect(await plays(browser)).toEqual([a]);
    expect((await moments(browser)).flatMap((m) => m.seconds)).toEqual([]);
    expect(await textOf(browser, '[data-text="title"]')).toBe(b);
    expect(
      await browser.execute(() => document.querySelector("[data-main-button]")?.ariaLabel),
    ).toBe("Play");
    expect(await textsOf(browser, "[data-session-button]")).toEqual(["Resume Session"]);

    await click(browser, "[data-main-button]");
    await browser.waitUntil(async () => (await plays(browser)).length === 2, {
      timeout: 10000,
      interval: 50,
      timeoutMsg: "the waiting track never played",
    });
    expect(await plays(browser)).toEqual([a, b]);
  });

  it("Show Countdown Timer off: the gap runs to the next track with no seconds or cover shown", async () => {
    const { browser } = await open();
    await startsAtOnce(browser);
    await flip(browser, "Show Countdown Timer");
    await click(browser, '[data-nav="player"]');
    await queueAsPlaylist(browser, tones());
    const [a, b] = await textsOf(browser, "[data-queue-row] .queue-title");
    await click(browser, "[data-stepper=Gap] [aria-label='Gap down']");
    await watchScreens(browser);

    await click(browser, '[aria-label="Enter fullscreen mode"]');
    await click(browser, "[data-coach-main]");
    await browser.waitUntil(async () => (await plays(browser)).length === 2, {
      timeout: 20000,
      interval: 50,
      timeoutMsg: "the gap never led to the next track",
    });
    const seen = await moments(browser);
    expect(await plays(browser)).toEqual([a, b]);
    // The gap did run: the session button read it, without its seconds.
    expect(seen.some((m) => m.session === "GAP")).toBe(true);
    expect(seen.flatMap((m) => m.seconds)).toEqual([]);
    expect(seen.filter((m) => m.cover !== null)).toEqual([]);
  });

  it("Countdown Before Routine 2 s: the first track is counted in from the Coach View", async () => {
    const { browser } = await open();
    await click(browser, '[data-nav="settings"]');
    expect(await settingShown(browser, "countdownSeconds")).toBe("3 sec");
    await click(browser, ".settings-page [aria-label='Countdown Before Routine down']");
    expect(await settingShown(browser, "countdownSeconds")).toBe("2 sec");
    await click(browser, '[data-nav="player"]');
    await queueAsPlaylist(browser, tones());
    const [a, b] = await textsOf(browser, "[data-queue-row] .queue-title");
    await watchScreens(browser);

    await click(browser, '[aria-label="Enter fullscreen mode"]');
    await click(browser, "[data-coach-main]");
    await browser.waitUntil(async () => (await plays(browser)).length === 1, {
      timeout: 10000,
      interval: 50,
    });
    const seen = await moments(browser);
    const firstPlay = seen.findIndex((m) => m.playing === a);
    const covers = seen.slice(0, firstPlay).flatMap((m) => (m.cover ? [m.cover] : []));
    // Counted in with the track it leads into, before any music.
    expect([...new Set(covers)]).toEqual([`2 ${a}`, `1 ${a}`]);
    expect(seen.slice(0, firstPlay).every((m) => m.playing === null)).toBe(true);
    // Between tracks the gap still leads into the next one.
    await waitForText(browser, '[data-text="cover-title"]', (t) => t === b, 15000);
  });

  it('Save Settings confirms with "Saved", which then goes', async () => {
    const { browser } = await open();
    await click(browser, '[data-nav="settings"]');
    expect(await present(browser, "[data-saved-notice]")).toBe(false);
    await clickButton(browser, "Save Settings");
    expect(await waitForText(browser, "[data-saved-notice]", (t) => t === "Saved")).toBe("Saved");
    await browser.waitUntil(async () => !(await present(browser, "[data-saved-notice]")), {
      timeout: 10000,
      interval: 50,
      timeoutMsg: '"Saved" stayed',
    });
  });
});

describe("kept across a restart", () => {
  it("brings back the settings, the volume and the page; a damaged record gives the defaults", async () => {
    const first = await open();
    let browser = first.browser;
    await click(browser, '[data-nav="settings"]');
    await click(browser, ".settings-page [aria-label='Default Gap Between Routines up']");
    await click(browser, ".settings-page [aria-label='Countdown Before Routine down']");
    await click(browser, ".settings-page [aria-label='Default Playlist Repeats up']");
    await click(browser, '.settings-page [role=switch][aria-label="Autoplay Next Track"]');
    await click(browser, '.settings-page [role=switch][aria-label="Show Skip Track Warning"]');
    await click(browser, '[data-nav="player"]');
    await pressAt(browser, "[data-volume-box]", 0.5);
    expect(await textOf(browser, ".volume-label")).toBe("50%");
    await click(browser, '[data-nav="settings"]');
    await browser.waitUntil(async () => (await keptRecord(browser))?.["page"] === "settings", {
      timeout: 5000,
      interval: 50,
    });
    await first.stop();
    sessions = [];

    const second = await startPlayer({ dataDir: first.dataDir });
    sessions.push(second);
    browser = second.browser;
    // Back on the page the coach left: its tab in the window's narrow first frame, then the page.
    await browser.waitUntil(() => present(browser, '[data-section="settings"]'), {
      timeout: 10000,
      interval: 50,
      timeoutMsg: "the compact layout did not show the Settings tab",
    });
    await resizeInner(browser, 1280, 800);
    expect(await present(browser, ".settings-page")).toBe(true);
    const fields = [
      "gapSeconds",
      "countdownSeconds",
      "playlistRepeats",
      "autoplayNext",
      "showSkipWarning",
      "showCountdown",
      "defaultVolume",
    ];
    const shown = async () => Promise.all(fields.map((f) => settingShown(browser, f)));
    expect(await shown()).toEqual(["15 sec", "2 sec", "2x", "false", "false", "true", "80%"]);
    // The live values follow the record, and the volume is the one the coach left.
    await click(browser, '[data-nav="player"]');
    expect(await textOf(browser, ".volume-label")).toBe("50%");
    expect(await textsOf(browser, "[data-stepper=Gap] .stepper-value")).toEqual(["15 sec"]);

    await browser.execute(
      (key: string) => localStorage.setItem(key, '{"settings": {"gapSe'),
      PREFERENCES_KEY,
    );
    await reloadPage(browser);
    expect(await textOf(browser, ".volume-label")).toBe("80%");
    await click(browser, '[data-nav="settings"]');
    expect(await shown()).toEqual(["10 sec", "3 sec", "1x", "true", "true", "true", "80%"]);
  });
});
