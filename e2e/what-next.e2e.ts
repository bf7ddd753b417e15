// What the screens say comes next, and the figures they show once another routine is current.
import { describe, expect, it } from "vitest";
import { playersOfThisFile, shot } from "./fixtures/players";
import {
  click,
  clickButton,
  isPlaying,
  queueAsPlaylist,
  textOf,
  textsOf,
  waitForText,
} from "./fixtures/page";
import { wavFile } from "./fixtures/wav";

const { openPlayer } = playersOfThisFile();

type Browser = WebdriverIO.Browser;

/** Every distinct "title | position" the countdown cover shows, recorded from inside the page. */
async function recordCover(browser: Browser) {
  await browser.execute(() => {
    const seen: string[] = [];
    setInterval(() => {
      const title = document.querySelector('[data-text="cover-title"]')?.textContent;
      const where = document.querySelector('[data-text="cover-position"]')?.textContent;
      const entry = title ? `${title} | ${where ?? ""}` : null;
      if (entry && entry !== seen.at(-1)) seen.push(entry);
    }, 20);
    (window as unknown as { __cover: string[] }).__cover = seen;
  });
}
const coverRecord = (browser: Browser) =>
  browser.execute(() => (window as unknown as { __cover: string[] }).__cover);

describe("what comes next", () => {
  it("names the next round's first routine and its round in the gap before round 2", async () => {
    const { browser } = await openPlayer(1280, 800);
    await queueAsPlaylist(browser, [wavFile("A tone.wav", 1, 440), wavFile("B tone.wav", 1, 550)]);
    const [a, b] = await textsOf(browser, "[data-queue-row] .queue-title");
    await click(browser, "[data-stepper=Gap] [aria-label='Gap down']");
    await click(browser, "[data-stepper=Repeat] [aria-label='Repeat up']");
    await recordCover(browser);

    await click(browser, '[aria-label="Enter fullscreen mode"]');
    await click(browser, "[data-coach-main]");
    await waitForText(browser, '[data-text="cover-position"]', (t) => t.includes("Round 2"), 60000);
    await shot(browser, "gap-before-round-2");
    await browser.waitUntil(async () => (await textOf(browser, "[data-coach-complete]")) !== null, {
      timeout: 60000,
      interval: 100,
      timeoutMsg: "the session never completed",
    });

    expect(await coverRecord(browser)).toEqual([
      `${b} | Track 2 of 2 · Round 1 of 2`,
      `${a} | Track 1 of 2 · Round 2 of 2`,
      `${b} | Track 2 of 2 · Round 2 of 2`,
    ]);
  });

  it("shows the new routine's time and status after a skip, and nothing old after a clear", async () => {
    const { browser } = await openPlayer(1280, 800);
    await queueAsPlaylist(browser, [wavFile("Long A.wav", 30), wavFile("Long B.wav", 30, 660)]);
    const [, second] = await textsOf(browser, "[data-queue-row] .queue-title");
    expect(await textOf(browser, ".now-playing-sub")).toBe("Stopped");

    await click(browser, "[data-main-button]");
    await waitForText(browser, '[data-text="big-clock"]', (t) => t >= "00:03", 15000);
    expect(await textOf(browser, ".now-playing-sub")).toBe("Playing");
    // Paused (the main button asks first), a skip readies the next routine without playing it.
    await click(browser, "[data-main-button]");
    await clickButton(browser, "Pause Session", '[data-dialog="pause-session"]');
    await browser.waitUntil(async () => !(await isPlaying(browser)), { timeout: 5000 });
    await click(browser, ".now-playing-card [aria-label=Next]");
    await waitForText(browser, '[data-text="title"]', (t) => t === second);
    expect(await isPlaying(browser)).toBe(false);
    await shot(browser, "after-skip");
    expect(await textOf(browser, '[data-text="big-clock"]')).toBe("00:00");
    expect(await textOf(browser, '[data-seek-strip="wide"] .seek-bar.is-filled')).toBeNull();
    expect(await textOf(browser, ".now-playing-sub")).toBe("Paused");

    await click(browser, "[data-main-button]");
    await waitForText(browser, '[data-text="big-clock"]', (t) => t >= "00:02", 15000);
    await click(browser, "[data-queue-clear]");
    await clickButton(browser, "Yes, Clear");
    await waitForText(browser, '[data-text="title"]', (t) => t === "No Track Selected");
    expect(await textOf(browser, '[data-text="big-clock"]')).toBe("00:00");
  });
});
