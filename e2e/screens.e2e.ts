// The player screens in the real executable: import, playlists, playback, settings, layouts.
import { afterEach, describe, expect, it } from "vitest";
import { startPlayer, type PlayerSession } from "./harness";
import {
  click,
  clickButton,
  pickFiles,
  pressAt,
  textOf,
  textsOf,
  waitForText,
} from "./fixtures/page";
import { damagedFile, textFile, wavFile } from "./fixtures/wav";

let sessions: PlayerSession[] = [];

afterEach(async () => {
  for (const session of sessions) await session.stop();
  sessions = [];
});

async function openPlayer(width: number, height: number, dataDir?: string) {
  const session = await startPlayer({ dataDir });
  sessions.push(session);
  await resize(session.browser, width, height);
  return session;
}

/** Sets the window so that the page gets exactly this inner size, and waits for the layout. */
async function resize(
  browser: WebdriverIO.Browser,
  width: number,
  height: number,
) {
  for (let attempt = 0; attempt < 3; attempt++) {
    const [innerW, innerH] = await browser.execute(() => [
      innerWidth,
      innerHeight,
    ]);
    const size = await browser.getWindowSize();
    if (innerW === width && innerH === height) break;
    await browser.setWindowSize(
      size.width + width - innerW,
      size.height + height - innerH,
    );
    await browser
      .waitUntil(
        async () =>
          (await browser.execute(() => innerWidth)) !== innerW ||
          innerW === width,
        { timeout: 3000, interval: 50 },
      )
      .catch(() => {});
  }
  const layout = width >= 1024 ? "wide" : "compact";
  await browser.waitUntil(
    async () =>
      await browser.execute(
        (l) => !!document.querySelector(`[data-layout="${l}"]`),
        layout,
      ),
    {
      timeout: 10000,
      interval: 50,
      timeoutMsg: `no ${layout} layout at ${width} px`,
    },
  );
}

async function shot(browser: WebdriverIO.Browser, name: string) {
  if (process.env.RIVO_SCREENSHOTS)
    await browser.saveScreenshot(`/tmp/rivo-${name}.png`);
}

async function waitForCount(
  browser: WebdriverIO.Browser,
  selector: string,
  count: number,
) {
  await browser.waitUntil(
    async () => (await textsOf(browser, selector)).length === count,
    {
      timeout: 15000,
      interval: 50,
      timeoutMsg: `expected ${count} × ${selector}`,
    },
  );
}

describe("player screens", () => {
  it("imports picked tones into Uploaded Tracks, skips what is not audio, shows names as text", async () => {
    const { browser } = await openPlayer(1280, 800);
    await pickFiles(browser, "player", [
      wavFile("Floor <b>bold</b>.wav", 2),
      damagedFile("Broken.wav"),
      textFile("notes.txt"),
      wavFile("Beam.wav", 3, 660),
    ]);
    await waitForCount(browser, "[data-uploaded-track] .row-title", 2);
    // The damaged file's probe fails on its own time: give it a moment to show up wrongly.
    await browser.pause(500);
    const titles = (
      await textsOf(browser, "[data-uploaded-track] .row-title")
    ).sort();
    expect(titles).toEqual(["Beam", "Floor <b>bold</b>"]);
    expect(
      await browser.execute(
        () => document.querySelectorAll(".row-title b").length,
      ),
    ).toBe(0);
    expect(
      await browser.execute(
        () =>
          (document.querySelector("[data-picker=player]") as HTMLInputElement)
            .value,
      ),
    ).toBe("");
    await shot(browser, "wide-player");
  });
});
