// axe-core over each screen of the real executable, as the coach reaches it: the main screen in
// both layouts, Playlists, Settings, the routine sheet, a confirmation, and the Coach View idle,
// playing and in a gap. No serious or critical finding on any of them.
import { appendFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { auditPage, blocking, type Finding } from "./fixtures/axe";
import { playersOfThisFile, shot } from "./fixtures/players";
import { click, pressAt, queueAsPlaylist } from "./fixtures/page";
import { openSheet } from "./fixtures/routine-sheet";
import { wavFile } from "./fixtures/wav";
import { resizeInner } from "./fixtures/window";

const { openPlayer } = playersOfThisFile();

type Browser = WebdriverIO.Browser;

const waitFor = (browser: Browser, selector: string, what = selector) =>
  browser.waitUntil(
    () => browser.execute((s: string) => document.querySelector(s) !== null, selector),
    { timeout: 30000, interval: 50, timeoutMsg: `never came: ${what}` },
  );

const waitGone = (browser: Browser, selector: string) =>
  browser.waitUntil(
    () => browser.execute((s: string) => document.querySelector(s) === null, selector),
    { timeout: 15000, interval: 50, timeoutMsg: `never went: ${selector}` },
  );

/** The screen's findings; all of them go to RIVO_AXE_LOG when set, for a person to read. */
async function audit(browser: Browser, screen: string): Promise<Finding[]> {
  await shot(browser, `axe-${screen.replace(/[^a-z]+/g, "-")}`);
  const findings = await auditPage(browser);
  const log = process.env.RIVO_AXE_LOG;
  if (log) appendFileSync(log, `${screen}\n${JSON.stringify(findings, null, 1)}\n`);
  return blocking(findings);
}

describe("accessibility, checked by axe-core", () => {
  it("the main screens, a routine sheet and a confirmation", async () => {
    const { browser } = await openPlayer(1280, 800);
    await queueAsPlaylist(browser, [
      wavFile("Floor Routine.wav", 20),
      wavFile("Beam.wav", 20, 550),
    ]);
    expect(await audit(browser, "main, wide")).toEqual([]);

    await openSheet(browser, "Beam");
    expect(await audit(browser, "routine sheet")).toEqual([]);
    await click(browser, '[data-dialog="routine-sheet"] .dialog-button.dismiss');
    await waitGone(browser, '[data-dialog="routine-sheet"]');

    await click(browser, '[data-nav="playlists"]');
    await waitFor(browser, "[data-playlist-card]");
    expect(await audit(browser, "playlists")).toEqual([]);
    await click(browser, "[data-playlist-card] .card-trash");
    await waitFor(browser, '[data-dialog="delete-playlist"]');
    expect(await audit(browser, "confirmation")).toEqual([]);
    await click(browser, '[data-dialog="delete-playlist"] .dialog-button.dismiss');

    await click(browser, '[data-nav="settings"]');
    await waitFor(browser, ".settings-page");
    expect(await audit(browser, "settings")).toEqual([]);

    await click(browser, '[data-nav="player"]');
    await resizeInner(browser, 800, 600);
    expect(await audit(browser, "main, compact")).toEqual([]);
  });

  it("the Coach View idle, playing and in a gap", async () => {
    const { browser } = await openPlayer(1280, 800);
    await queueAsPlaylist(browser, [
      wavFile("Floor Routine.wav", 30),
      wavFile("Beam.wav", 30, 550),
    ]);
    await click(browser, '[aria-label="Enter fullscreen mode"]');
    await waitFor(browser, "[data-coach-view]");
    expect(await audit(browser, "coach view, idle")).toEqual([]);

    await click(browser, "[data-coach-main]");
    await waitFor(browser, '[data-coach-main][aria-label="Pause"]', "the routine playing");
    expect(await audit(browser, "coach view, playing")).toEqual([]);

    // Near the end of the routine: the gap follows.
    await pressAt(browser, '[data-coach-view] [data-seek-strip="compact"]', 0.97);
    await waitFor(browser, "[data-coach-cover]");
    expect(await audit(browser, "coach view, in a gap")).toEqual([]);
  });
});
