// A coach's session in the real executable: queue editing, the guarded controls and the Coach View.
import { describe, expect, it } from "vitest";
import { playersOfThisFile, shot } from "./fixtures/players";
import { resizeInner } from "./fixtures/window";
import {
  click,
  clickButton,
  queueAsPlaylist,
  recordSession,
  sessionRecord,
  textOf,
  textsOf,
  waitForText,
  isPlaying,
} from "./fixtures/page";
import { DOUBLE_TAP_MS } from "../pages/playback/inputs/press-guard";
import { secondsOf } from "./fixtures/times";
import { wavFile } from "./fixtures/wav";
import { auditStore } from "./fixtures/store";

const { openPlayer, stopNow } = playersOfThisFile();

type Browser = WebdriverIO.Browser;

async function waitFor(browser: Browser, selector: string, present = true, timeout = 15000) {
  await browser.waitUntil(
    async () => (await browser.execute((s) => !!document.querySelector(s), selector)) === present,
    { timeout, interval: 50, timeoutMsg: `${selector} ${present ? "never came" : "stayed"}` },
  );
}

/** Imports tones as one playlist and sends it to the session; back on the player page. */
const queueTones = queueAsPlaylist;

const queueTitles = (browser: Browser) => textsOf(browser, "[data-queue-row] .queue-title");
const openDialogs = (browser: Browser) =>
  browser.execute(() =>
    [...document.querySelectorAll(".dialog-layer [data-dialog]")].map((d) =>
      d.getAttribute("data-dialog"),
    ),
  );

/**
 * The filters on what lies under a blurred cover. This machine's GL runs in software, where the
 * window is drawn without compositing and WebKit draws no backdrop filter: the page blurs those
 * layers themselves instead.
 */
const filtersUnder = (browser: Browser, layers: string) =>
  browser.execute(
    (selector: string) => ({
      drawing: document.documentElement.dataset.drawing,
      filters: [
        ...new Set([...document.querySelectorAll(selector)].map((e) => getComputedStyle(e).filter)),
      ],
    }),
    layers,
  );
// In a gap the routine's text and the queue lie blurred under the cover; Close, the transport and
// Stop All stand above it, sharp, for the coach to reach.
const COACH_UNDER_COVER =
  ".coach-view > .coach-hero, .coach-view .coach-side > :not(.coach-transport, .stop-all)";
const COACH_ABOVE_COVER =
  ".coach-view :is(.coach-header, .coach-transport, .coach-side > .stop-all)";
const SCREENS_UNDER_DIALOG = ".player-root > :is([data-layout], [data-bottom-bar])";

/** Drags the queue row at `from` onto the row at `to`, on its upper or lower half. */
async function dragRow(browser: Browser, from: number, to: number, half: "upper" | "lower") {
  await browser.execute(
    (f: number, t: number, h: string) => {
      const rows = [...document.querySelectorAll<HTMLElement>("[data-queue-row]")];
      const box = rows[t]!.getBoundingClientRect();
      const y = box.top + box.height * (h === "upper" ? 0.25 : 0.75);
      const dataTransfer = new DataTransfer();
      const at = {
        bubbles: true,
        cancelable: true,
        dataTransfer,
        clientY: y,
        clientX: box.left + 50,
      };
      rows[f]!.dispatchEvent(new DragEvent("dragstart", at));
      rows[t]!.dispatchEvent(new DragEvent("dragover", at));
      (window as unknown as { __drag: unknown }).__drag = { dataTransfer, at };
    },
    from,
    to,
    half,
  );
  await shot(browser, `queue-drag-${from}-${to}`);
  expect(await textsOf(browser, ".queue-row.drop-above, .queue-row.drop-below")).toHaveLength(1);
  await browser.execute(
    (f: number, t: number) => {
      const rows = [...document.querySelectorAll<HTMLElement>("[data-queue-row]")];
      const { at } = (window as unknown as { __drag: { at: DragEventInit } }).__drag;
      rows[t]!.dispatchEvent(new DragEvent("drop", at));
      rows[f]!.dispatchEvent(new DragEvent("dragend", at));
    },
    from,
    to,
  );
}

describe("a coach's session", () => {
  it("runs two rounds back to back with 5 s gaps from the Coach View, to the complete panel and anew", async () => {
    const { browser } = await openPlayer(1280, 800);
    await queueTones(browser, [
      wavFile("A tone.wav", 1, 440),
      wavFile("B tone.wav", 1, 550),
      wavFile("C tone.wav", 1, 660),
    ]);
    // The third row above the second: the first stays first and current.
    const [a, b, c] = await queueTitles(browser);
    await dragRow(browser, 2, 1, "upper");
    expect(await queueTitles(browser)).toEqual([a, c, b]);
    expect(await textOf(browser, ".queue-row.drop-above, .queue-row.drop-below")).toBeNull();

    await click(browser, "[data-stepper=Gap] [aria-label='Gap down']");
    await click(browser, "[data-stepper=Repeat] [aria-label='Repeat up']");
    await click(browser, "[data-bottom-bar] [role=switch]");
    const planned = await textOf(browser, '[data-text="bar-total"]');

    // Watch the plays and the countdown cover from inside the page, where nothing is missed.
    await recordSession(browser);

    await click(browser, '[aria-label="Enter fullscreen mode"]');
    await waitFor(browser, "[data-coach-view]");
    expect(await textOf(browser, '[data-text="coach-caption"]')).toBe("3 tracks + 5s gaps");
    const pressed = Date.now();
    await click(browser, "[data-coach-main]");
    await waitFor(browser, "[data-coach-cover]");
    await waitForText(browser, '[data-text="cover-digits"]', (t) => t === "3");
    expect(await filtersUnder(browser, COACH_UNDER_COVER)).toEqual({
      drawing: "flat",
      filters: ["blur(12px)"],
    });
    expect((await filtersUnder(browser, COACH_ABOVE_COVER)).filters).toEqual(["none"]);
    await shot(browser, "coach-countdown-3");
    // Twelve plays and eleven gaps: on a loaded machine the moments between them take a while.
    await waitFor(browser, "[data-coach-complete]", true, 240000);
    const seenSeconds = (Date.now() - pressed) / 1000;
    await shot(browser, "coach-complete");

    const log = await sessionRecord(browser);
    const round = [a, a, c, c, b, b];
    expect(log.plays).toEqual([...round, ...round]);
    // The first gap, after the first play: 5 down to 1, naming the same routine for its pair's
    // second play.
    expect(log.cover.slice(0, 5)).toEqual([5, 4, 3, 2, 1].map((n) => `${n} ${a}`));
    expect(await textOf(browser, '[data-text="complete-line"]')).toBe("All 3 tracks finished");
    const [tracks, rounds, ran] = await textsOf(browser, ".coach-figure-value");
    expect([tracks, rounds]).toEqual(["3", "2"]);
    // The time the session really ran: at least its twelve plays and eleven gaps (the plan, less
    // a rounding), and never more than passed from the press to the complete panel. How long the
    // moments between them take is the machine's speed, which a test does not measure.
    expect(secondsOf(ran)).toBeGreaterThanOrEqual(secondsOf(planned) - 2);
    expect(secondsOf(ran)).toBeLessThanOrEqual(seenSeconds + 1);
    expect(await textOf(browser, '[data-text="complete-detail"]')).toBe(
      `12 played · ${planned} planned`,
    );

    await clickButton(browser, "Start New Session", "[data-coach-complete]");
    await waitFor(browser, "[data-coach-complete]", false);
    await waitForText(browser, '[data-text="coach-position"]', (t) => t === "Routine 1 of 3");
    await browser.waitUntil(() => isPlaying(browser), { timeout: 5000, interval: 50 });
    expect(await textOf(browser, '[data-text="coach-title"]')).toBe(a);
    expect(await textsOf(browser, ".coach-check")).toHaveLength(0);
  }, 300_000);

  it("asks before pausing or skipping while music plays, and never for Space", async () => {
    const { browser } = await openPlayer(1280, 800);
    await queueTones(browser, [wavFile("Long A.wav", 30), wavFile("Long B.wav", 30, 660)]);
    const [first, second] = await queueTitles(browser);
    const playingNow = () => browser.waitUntil(() => isPlaying(browser), { timeout: 5000 });
    const pausedNow = async () =>
      browser.waitUntil(async () => !(await isPlaying(browser)), { timeout: 5000 });

    // Wide: the main button is unguarded yet still asks "Pause Session?"; next never asks.
    await click(browser, "[data-main-button]");
    await playingNow();
    // A second tap this soon after the start would be taken for a double tap's echo.
    await browser.pause(DOUBLE_TAP_MS);
    await click(browser, "[data-main-button]");
    expect(await openDialogs(browser)).toEqual(["pause-session"]);
    expect(await filtersUnder(browser, SCREENS_UNDER_DIALOG)).toEqual({
      drawing: "flat",
      filters: ["blur(6px)"],
    });
    await shot(browser, "dialog-pause-session-wide");
    await clickButton(browser, "Continue Playing");
    expect(await openDialogs(browser)).toEqual([]);
    expect((await filtersUnder(browser, SCREENS_UNDER_DIALOG)).filters).toEqual(["none"]);
    // Next asks while a routine plays, as every control does; the confirmed skip plays on.
    await click(browser, ".now-playing-card [aria-label=Next]");
    expect(await openDialogs(browser)).toEqual(["skip-next"]);
    await clickButton(browser, "Yes, Skip");
    await waitForText(browser, '[data-text="title"]', (t) => t === second);
    await playingNow();
    await browser.pause(DOUBLE_TAP_MS);

    // Coach View: guarded controls; two dialogs at once; the backdrop closes neither, Escape
    // answers the topmost with its safe button.
    await click(browser, '[aria-label="Enter fullscreen mode"]');
    await click(browser, "[data-coach-main]");
    await click(browser, "[data-coach-next]");
    expect(await openDialogs(browser)).toEqual(["pause-playback", "skip-next"]);
    await shot(browser, "dialog-two-over-coach");
    await browser.execute(() => {
      document.querySelector<HTMLElement>('[data-dialog="skip-next"]')!.click();
    });
    expect(await openDialogs(browser)).toEqual(["pause-playback", "skip-next"]);
    await browser.execute(() => {
      document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
    });
    expect(await openDialogs(browser)).toEqual(["pause-playback"]);
    await clickButton(browser, "Cancel", '[data-dialog="pause-playback"]');
    expect(await openDialogs(browser)).toEqual([]);
    expect(await isPlaying(browser)).toBe(true);
    await click(browser, "[data-coach-previous]");
    expect(await textOf(browser, '[data-dialog="skip-previous"] .dialog-text')).toBe(
      "Are you sure you want to go back to the previous track?",
    );
    await shot(browser, "dialog-skip-previous-coach");
    await clickButton(browser, "Yes, Go Back");
    await waitForText(browser, '[data-text="coach-title"]', (t) => t === first);
    // The confirmed skip back plays on.
    await playingNow();

    // Without the pause warning the guarded pause asks "Pause Session?" instead.
    await click(browser, "[data-coach-close]");
    await click(browser, '[data-nav="settings"]');
    await click(browser, '[data-setting="showPauseWarning"] [role=switch]');
    await click(browser, '[data-nav="player"]');
    await click(browser, '[aria-label="Enter fullscreen mode"]');
    await playingNow();
    expect(await openDialogs(browser)).toEqual([]);
    await click(browser, "[data-coach-main]");
    expect(await openDialogs(browser)).toEqual(["pause-session"]);
    await clickButton(browser, "Pause Session", '[data-dialog="pause-session"]');
    await pausedNow();
    expect(await openDialogs(browser)).toEqual([]);

    // Nothing plays: skips and starts act at once.
    await click(browser, "[data-coach-next]");
    await waitForText(browser, '[data-text="coach-title"]', (t) => t === second);
    expect(await openDialogs(browser)).toEqual([]);
    await click(browser, "[data-coach-main]");
    await playingNow();
    await browser.pause(DOUBLE_TAP_MS);
    await browser.execute(() =>
      window.dispatchEvent(
        new KeyboardEvent("keydown", { key: " ", code: "Space", bubbles: true }),
      ),
    );
    await pausedNow();
    expect(await openDialogs(browser)).toEqual([]);

    // The Coach View stays open across the layout switch; the dialog shows over the compact layout.
    await click(browser, "[data-coach-close]");
    await click(browser, "[data-main-button]");
    await playingNow();
    await browser.pause(DOUBLE_TAP_MS);
    await resizeInner(browser, 900, 700);
    await click(browser, ".compact-main-button");
    expect(await openDialogs(browser)).toEqual(["pause-session"]);
    await shot(browser, "dialog-pause-session-compact");
    await clickButton(browser, "Pause Session", '[data-dialog="pause-session"]');
    await pausedNow();
  });

  it("edits the queue during playback and brings it back in its last order after a restart", async () => {
    const first = await openPlayer(1280, 800);
    const browser = first.browser;
    await queueTones(browser, [
      wavFile("A.wav", 30, 440),
      wavFile("B.wav", 30, 550),
      wavFile("C.wav", 30, 660),
      wavFile("D.wav", 30, 770),
    ]);
    const [w, x, y, z] = await queueTitles(browser);
    await dragRow(browser, 3, 0, "upper");
    const [p0, p1, p2, p3] = [z!, w!, x!, y!];
    expect(await queueTitles(browser)).toEqual([p0, p1, p2, p3]);

    await click(browser, "[data-queue-row] .queue-title");
    await browser.waitUntil(() => isPlaying(browser), { timeout: 5000 });
    expect(await textOf(browser, '[data-text="title"]')).toBe(p0);

    // Hiding: another track, then the playing one, which pauses and passes to the next visible.
    await click(browser, "[data-queue-row]:nth-child(2) .queue-hide");
    expect(await queueTitles(browser)).toEqual([p0, p2, p3]);
    await click(browser, "[data-queue-row]:nth-child(1) .queue-hide");
    await browser.waitUntil(async () => !(await isPlaying(browser)), { timeout: 5000 });
    expect(await queueTitles(browser)).toEqual([p2, p3]);
    expect(await textOf(browser, '[data-text="title"]')).toBe(p2);
    expect(await textOf(browser, "[data-queue-restore]")).toBe("Restore (2)");
    await click(browser, "[data-queue-restore]");
    expect(await queueTitles(browser)).toEqual([p0, p1, p2, p3]);
    await shot(browser, "queue-restored");

    // Removing from the Coach View while the third plays: a track before it, then itself. The
    // session starts at the top; a press on the third row asks before it cuts the first.
    await click(browser, "[data-main-button]");
    await browser.waitUntil(() => isPlaying(browser), { timeout: 5000 });
    await click(browser, "[data-queue-row]:nth-child(3)");
    expect(await openDialogs(browser)).toEqual(["play-other"]);
    await clickButton(browser, "Yes, Play");
    await waitForText(browser, '[data-text="title"]', (t) => t === p2);
    await browser.waitUntil(() => isPlaying(browser), { timeout: 5000 });
    await click(browser, '[aria-label="Enter fullscreen mode"]');
    await click(browser, "[data-coach-row]:nth-child(1) .coach-row-remove");
    expect(await textOf(browser, '[data-dialog="remove-track"] .dialog-text')).toBe(
      `Remove "${p0}" from the playlist?This may affect the currently playing session.`,
    );
    await shot(browser, "dialog-remove-coach");
    await clickButton(browser, "Yes, Remove");
    expect(await textsOf(browser, "[data-coach-row] .coach-row-title")).toEqual([p1, p2, p3]);
    expect(await textOf(browser, '[data-text="coach-title"]')).toBe(p2);
    expect(await isPlaying(browser)).toBe(true);
    await click(browser, "[data-coach-row]:nth-child(2) .coach-row-remove");
    await clickButton(browser, "Yes, Remove");
    await browser.waitUntil(async () => !(await isPlaying(browser)), { timeout: 5000 });
    expect(await textOf(browser, '[data-text="coach-title"]')).toBe(p3);
    await click(browser, "[data-coach-close]");

    // The session is still active: "Clear Playlist" asks, and Cancel keeps everything.
    await click(browser, "[data-queue-clear]");
    expect(await openDialogs(browser)).toEqual(["clear-playlist"]);
    await shot(browser, "dialog-clear-wide");
    await clickButton(browser, "Cancel");
    await click(browser, "[data-queue-row]:nth-child(1) .queue-hide");
    expect(await queueTitles(browser)).toEqual([p3]);

    // A stop by the test driver is no coach's quit, which waits for storing: the queue is let
    // reach the store first.
    await browser.waitUntil(
      async () => {
        const { queue } = await auditStore(browser);
        return queue.claimed === 2 && queue.whole === 2;
      },
      { timeout: 30000, interval: 200, timeoutMsg: "the queue never reached the store" },
    );
    const dataDir = first.dataDir;
    await stopNow(first);
    const again = await openPlayer(1280, 800, dataDir);
    await again.browser.waitUntil(async () => (await queueTitles(again.browser)).length === 2, {
      timeout: 15000,
      interval: 50,
      timeoutMsg: "the queue did not come back",
    });
    expect(await queueTitles(again.browser)).toEqual([p1, p3]);
    expect(await textOf(again.browser, "[data-queue-restore]")).toBeNull();
  });
});
