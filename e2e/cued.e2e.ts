// Go plays what is cued: a session starts at the routine the coach put first, whatever was moved
// or tried out before, and a confirmed skip plays on. Every press is the X pointer or keyboard.
import { describe, expect, it } from "vitest";
import { playersOfThisFile } from "./fixtures/players";
import { handOf, type Hand } from "./fixtures/pointer";
import { isPlaying, queueAsPlaylist, recordSession, sessionRecord, textsOf } from "./fixtures/page";
import { keepSettings } from "./fixtures/settings";
import { wavFile } from "./fixtures/wav";

const { openPlayer } = playersOfThisFile();

type Browser = WebdriverIO.Browser;

const TONES = [
  wavFile("First.wav", 40),
  wavFile("Second.wav", 40, 550),
  wavFile("Third.wav", 40, 660),
];

const titles = (browser: Browser) => textsOf(browser, "[data-queue-row] .queue-title");
const statuses = (browser: Browser) => textsOf(browser, "[data-queue-row] .queue-status");
const openDialogs = (browser: Browser) =>
  browser.execute(() =>
    [...document.querySelectorAll(".dialog-layer [data-dialog]")].map((d) =>
      d.getAttribute("data-dialog"),
    ),
  );

async function until(
  browser: Browser,
  test: () => Promise<boolean>,
  what: string,
  timeout = 20000,
) {
  await browser.waitUntil(test, { timeout, interval: 50, timeoutMsg: what });
}

/** A player with three routines queued, watched from inside the page, and the coach's hand. */
async function threeRoutines(): Promise<{ browser: Browser; hand: Hand }> {
  const session = await openPlayer(1280, 800);
  const { browser } = session;
  await queueAsPlaylist(browser, TONES);
  await recordSession(browser);
  return { browser, hand: await handOf(session) };
}

/** The playing routine's title, as the queue's "Now Playing" row names it. */
async function nowPlaying(browser: Browser): Promise<string | null> {
  const plays = (await sessionRecord(browser)).plays;
  return (await isPlaying(browser)) ? (plays[plays.length - 1] ?? null) : null;
}

describe("a fresh start begins at the first routine, round 1", () => {
  it("after row 3 is dragged to the top, Start Session plays it and marks nothing finished", async () => {
    const { browser, hand } = await threeRoutines();
    await hand.drag(
      "[data-queue-row]:nth-child(3)",
      "[data-queue-row]:nth-child(1)",
      0.2,
      ".queue-row.drop-above, .queue-row.drop-below",
    );
    await until(
      browser,
      async () => (await titles(browser)).join() === "Third,First,Second",
      "the drag never moved Third to the top",
    );
    await hand.click("[data-main-button]");
    await until(browser, () => isPlaying(browser), "Start Session never started");
    expect(await nowPlaying(browser)).toBe("Third");
    const marks = (await statuses(browser)).filter((s) => /Finished|Round/.test(s));
    expect(marks).toEqual([]);
  });

  it("after a routine's preview and Save, Start Session plays the first routine", async () => {
    const { browser, hand } = await threeRoutines();
    await hand.click("[data-queue-row]:nth-child(3) [data-routine-open]");
    await until(
      browser,
      () => browser.execute(() => !!document.querySelector('[data-dialog="routine-sheet"]')),
      "the routine sheet never opened",
    );
    await hand.click("[data-routine-preview]");
    await until(browser, () => isPlaying(browser), "the preview never played");
    await hand.click("[data-routine-save]");
    await until(
      browser,
      async () => (await openDialogs(browser)).length === 0,
      "the sheet never closed",
    );
    await hand.click("[data-main-button]");
    await until(browser, () => isPlaying(browser), "Start Session never started");
    expect(await nowPlaying(browser)).toBe("First");
  });
});

describe("a confirmed skip plays on", () => {
  it.each([
    {
      path: "the Coach View's Next and Yes, Skip",
      skip: async (hand: Hand, browser: Browser) => {
        await hand.click("[data-fullscreen-button]");
        await until(
          browser,
          () => browser.execute(() => !!document.querySelector("[data-coach-view]")),
          "the Coach View never opened",
        );
        await hand.click('[data-coach-view] [aria-label="Next"]');
        await until(
          browser,
          async () => (await openDialogs(browser)).includes("skip-next"),
          "Next never asked",
        );
        await hand.click({ button: "Yes, Skip", within: ".dialog-layer" });
      },
    },
    {
      path: "Page Down twice, then Page Down to answer",
      skip: async (hand: Hand, browser: Browser) => {
        await hand.key("Page_Down");
        await until(
          browser,
          () => browser.execute(() => !!document.querySelector("[data-key-hint]")),
          "no skip hint",
        );
        await hand.key("Page_Down");
        await until(
          browser,
          async () => (await openDialogs(browser)).includes("skip-next"),
          "Page Down never asked",
        );
        await hand.key("Page_Down");
      },
    },
  ])("by $path, the next routine plays", async ({ skip }) => {
    const { browser, hand } = await threeRoutines();
    await hand.click("[data-main-button]");
    await until(browser, async () => (await nowPlaying(browser)) === "First", "First never played");
    await skip(hand, browser);
    await until(
      browser,
      async () => (await nowPlaying(browser)) === "Second",
      "after the skip Second never played",
    );
    expect((await sessionRecord(browser)).plays).toEqual(["First", "Second"]);
  });
});

describe("a click that would cut a playing routine asks first", () => {
  it.each([
    {
      what: "the wide card's Next",
      target: '.now-playing-card [aria-label="Next"]',
      dialog: "skip-next",
    },
    {
      what: "another queue row",
      target: "[data-queue-row]:nth-child(3) .queue-title",
      dialog: "play-other",
    },
  ])("$what asks, and the routine plays on", async ({ target, dialog }) => {
    const { browser, hand } = await threeRoutines();
    await hand.click("[data-main-button]");
    await until(browser, async () => (await nowPlaying(browser)) === "First", "First never played");
    await hand.click(target);
    await until(browser, async () => (await openDialogs(browser)).includes(dialog), "no question");
    expect(await nowPlaying(browser)).toBe("First");
  });
});

/** A short routine, then a long one after a 30 s gap: the coach acts long before a loaded
 * machine would count the gap out. */
async function shortThenLong(): Promise<{ browser: Browser; hand: Hand }> {
  const session = await openPlayer(1280, 800);
  const { browser } = session;
  await queueAsPlaylist(browser, [wavFile("Short.wav", 2), wavFile("Then.wav", 40, 550)]);
  await recordSession(browser);
  const hand = await handOf(session);
  for (let press = 0; press < 4; press++) {
    await hand.click("[data-stepper=Gap] [aria-label='Gap up']");
  }
  await until(
    browser,
    async () =>
      /^30 ?s/.test((await textsOf(browser, "[data-stepper=Gap] .stepper-value"))[0] ?? ""),
    "the gap never became 30 s",
  );
  return { browser, hand };
}

const shown = (browser: Browser, selector: string) =>
  browser.execute((s: string) => !!document.querySelector(s), selector);

describe("in a gap the coach is not walled out", () => {
  it("N starts the next routine at once, long before the countdown would", async () => {
    const { browser, hand } = await shortThenLong();
    await hand.click("[data-main-button]");
    await until(browser, async () => (await nowPlaying(browser)) === "Short", "Short never played");
    await until(
      browser,
      async () => (await statuses(browser)).some((status) => /^Gap/.test(status)),
      "no gap after the short routine",
      30000,
    );
    await hand.key("n");
    await until(
      browser,
      async () => (await nowPlaying(browser)) === "Then",
      "N never started the next routine",
      15000,
    );
    // It started at once: the countdown had not run out.
    expect((await sessionRecord(browser)).plays).toEqual(["Short", "Then"]);
  });

  /** The Coach View open over the gap after the short routine, its countdown on screen. */
  async function coachViewInGap(): Promise<{ browser: Browser; hand: Hand }> {
    const { browser, hand } = await shortThenLong();
    await hand.click("[data-fullscreen-button]");
    await until(browser, () => shown(browser, "[data-coach-main]"), "no Coach View");
    await hand.click("[data-coach-main]");
    await until(browser, async () => (await nowPlaying(browser)) === "Short", "Short never played");
    await until(browser, () => shown(browser, "[data-coach-cover]"), "no countdown", 30000);
    return { browser, hand };
  }

  const digits = (browser: Browser) =>
    browser.execute(() => document.querySelector('[data-text="cover-digits"]')?.textContent ?? "");

  it("the Coach View's Close closes it over the countdown, which goes on", async () => {
    const { browser, hand } = await coachViewInGap();
    await hand.click("[data-coach-close]");
    await until(browser, async () => !(await shown(browser, "[data-coach-view]")), "still open");
    expect(await statuses(browser)).toContainEqual(expect.stringMatching(/^Gap/));
  });

  it("the Coach View's Next starts the next routine at once", async () => {
    const { browser, hand } = await coachViewInGap();
    await hand.click("[data-coach-next]");
    await until(browser, async () => (await nowPlaying(browser)) === "Then", "Then never started");
    expect((await sessionRecord(browser)).plays).toEqual(["Short", "Then"]);
  });

  it("the Coach View's main button holds the countdown, and a second press resumes it", async () => {
    const { browser, hand } = await coachViewInGap();
    await hand.click("[data-coach-main]");
    await until(browser, () => shown(browser, '[data-text="cover-held"]'), "never held");
    const held = await digits(browser);
    // Held: the figure stands while the time it would have taken to fall passes.
    const since = Date.now();
    await until(browser, async () => Date.now() - since > 2500, "time never passed");
    expect(await digits(browser)).toBe(held);
    await hand.click("[data-coach-main]");
    await until(browser, async () => !(await shown(browser, '[data-text="cover-held"]')), "held");
    await until(browser, async () => (await digits(browser)) !== held, "never resumed");
    expect(await isPlaying(browser)).toBe(false);
  });

  it("the Coach View's Stop All ends the countdown and nothing plays", async () => {
    const { browser, hand } = await coachViewInGap();
    await hand.click("[data-coach-view] [data-stop-all]");
    await until(browser, async () => !(await shown(browser, "[data-coach-cover]")), "still counts");
    expect(await isPlaying(browser)).toBe(false);
    expect((await sessionRecord(browser)).plays).toEqual(["Short"]);
  });
});

describe("the summary is the session", () => {
  it("with a routine hidden, two plays of the two planned are all of them", async () => {
    const session = await openPlayer(1280, 800);
    const { browser } = session;
    await queueAsPlaylist(browser, [
      wavFile("Beam.wav", 1),
      wavFile("Floor.wav", 1, 550),
      wavFile("Vault.wav", 1, 660),
    ]);
    const hand = await handOf(session);
    await hand.click("[data-queue-row]:nth-child(2) .queue-hide");
    await until(
      browser,
      async () => (await titles(browser)).join() === "Beam,Vault",
      "Floor was never hidden",
    );
    await hand.click("[data-fullscreen-button]");
    await until(
      browser,
      () => browser.execute(() => !!document.querySelector("[data-coach-main]")),
      "the Coach View never opened",
    );
    await hand.click("[data-coach-main]");
    await until(
      browser,
      () => browser.execute(() => !!document.querySelector("[data-coach-complete]")),
      "the session never completed",
      90000,
    );
    const line = (selector: string) =>
      browser.execute((s: string) => document.querySelector(s)?.textContent ?? null, selector);
    expect(await line('[data-text="complete-line"]')).toBe("All 2 tracks finished");
    expect(await line('[data-text="complete-detail"]')).toMatch(/^2 played · /);
    expect(await line('[data-figure="Tracks"] .coach-figure-value')).toBe("2");
  });
});

describe("a question outlives no routine", () => {
  const MAIN = "[data-main-button]";
  const NEXT = '.now-playing-card [aria-label="Next"]';
  it.each([
    { question: "Pause Session?", press: MAIN, dialog: "pause-session", gap: 10, between: "a gap" },
    { question: "Pause Session?", press: MAIN, dialog: "pause-session", gap: 0, between: "no gap" },
    {
      question: "Skip to Next Track?",
      press: NEXT,
      dialog: "skip-next",
      gap: 0,
      between: "no gap",
    },
  ])(
    "a $question left open closes when its routine ends, with $between, and the next plays on",
    async ({ press, dialog, gap }) => {
      const session = await openPlayer(1280, 800);
      const { browser } = session;
      // No lead-in before the start: a press in it would start the routine, not ask.
      await keepSettings(browser, { gapSeconds: gap, countdownSeconds: 0 });
      await queueAsPlaylist(browser, [wavFile("Asked.wav", 8), wavFile("Then.wav", 40, 550)]);
      await recordSession(browser);
      const hand = await handOf(session);
      await hand.click("[data-main-button]");
      await until(browser, async () => (await nowPlaying(browser)) === "Asked", "never played");
      // A second into the routine: this press is no double tap's echo.
      await until(
        browser,
        async () => /^00:0[1-9]/.test((await textsOf(browser, '[data-text="big-clock"]'))[0] ?? ""),
        "Asked never got going",
      );
      await hand.click(press);
      await until(
        browser,
        async () => (await openDialogs(browser)).includes(dialog),
        "the press never asked",
      );
      expect(await nowPlaying(browser)).toBe("Asked");
      await until(
        browser,
        async () => !(await openDialogs(browser)).includes(dialog),
        "the question outlived its routine",
        30000,
      );
      await until(browser, async () => (await nowPlaying(browser)) === "Then", "Then never played");
      // Nothing is left open to pause Then: it plays on.
      expect(await openDialogs(browser)).toEqual([]);
      expect((await sessionRecord(browser)).plays).toEqual(["Asked", "Then"]);
    },
  );
});
