// Zoom from the keyboard: Ctrl+plus, Ctrl+minus and Ctrl+0 reach the shell through the X server,
// the page's layouts follow the larger type (wide becomes compact when the room runs out), no
// screen scrolls sideways at any level, and the level is kept from one start to the next.
import { describe, expect, it } from "vitest";
import { run, windowBeneath } from "./desktop";
import { playersOfThisFile, shot } from "./fixtures/players";
import { queueAsPlaylist } from "./fixtures/page";
import { resizeInner } from "./fixtures/window";
import { wavFile } from "./fixtures/wav";
import { startPlayer, type PlayerSession } from "./harness";

const { openPlayer, stopNow } = playersOfThisFile();

type Browser = WebdriverIO.Browser;

async function press(session: PlayerSession, keys: string): Promise<void> {
  const window = await windowBeneath(session.driverPid);
  if (!window) throw new Error("no player window");
  await run("xdotool", ["windowfocus", window]);
  await run("xdotool", ["key", "--clearmodifiers", keys]);
}

/** Waits until the page is `physical` window pixels wide at `zoom` (as CSS pixels, ±1). */
async function untilZoomed(browser: Browser, physical: number, zoom: number): Promise<void> {
  const expected = physical / zoom;
  let last = 0;
  await browser
    .waitUntil(
      async () => Math.abs((last = await browser.execute(() => innerWidth)) - expected) <= 1,
      {
        timeout: 15000,
        interval: 50,
      },
    )
    .catch(() => {
      throw new Error(`expected ${expected} CSS px at ${zoom * 100} %, the page is ${last}`);
    });
}

interface Fit {
  layout: string;
  /** How far the page reaches past the window's right edge beyond rounding (0: none). */
  overflow: number;
  /** The session button lies wholly inside the window. */
  sessionButtonInside: boolean;
}

const fit = (browser: Browser): Promise<Fit> =>
  browser.execute(() => {
    const box = document.querySelector("[data-session-button]")?.getBoundingClientRect();
    return {
      layout: document.querySelector("[data-layout]")?.getAttribute("data-layout") ?? "",
      // A fraction of a pixel rounds up in scrollWidth.
      overflow: Math.max(0, document.documentElement.scrollWidth - Math.ceil(innerWidth) - 1),
      sessionButtonInside:
        !!box &&
        box.left >= 0 &&
        box.top >= 0 &&
        box.right <= innerWidth + 0.5 &&
        box.bottom <= innerHeight + 0.5,
    };
  });

describe("zoom", () => {
  it("Ctrl+plus, Ctrl+minus and Ctrl+0 zoom the page; the level is kept across a restart", async () => {
    const first = await openPlayer(1280, 800);
    await press(first, "ctrl+plus");
    await untilZoomed(first.browser, 1280, 1.1);
    await press(first, "ctrl+plus");
    await press(first, "ctrl+plus");
    await untilZoomed(first.browser, 1280, 1.5);
    // At 150 % the 1280 px window has the room of 853: the compact layout, nothing sideways.
    expect(await fit(first.browser)).toMatchObject({ layout: "compact", overflow: 0 });
    await press(first, "ctrl+minus");
    await untilZoomed(first.browser, 1280, 1.25);
    const { dataDir } = first;
    await stopNow(first);

    // The test build opens at its configured size; the page within it is still at 125 %.
    const again = await startPlayer({ dataDir });
    try {
      // The test build's page is 800 px wide at 100 %.
      await untilZoomed(again.browser, 800, 1.25);
      await press(again, "ctrl+0");
      await untilZoomed(again.browser, 800, 1);
    } finally {
      await again.stop();
    }
  });

  it.each([
    [800, 600],
    [1280, 800],
    [1920, 1080],
  ])("at %i × %i the screens hold at 100 %, 150 % and 200 %", async (width, height) => {
    const session = await openPlayer(1280, 800);
    const { browser } = session;
    await queueAsPlaylist(browser, [
      wavFile("Floor Routine.wav", 60),
      wavFile("Beam.wav", 60, 550),
    ]);
    await resizeInner(browser, width, height);
    const levels: [number, number][] = [
      [1, 0],
      [1.5, 3],
      [2, 2],
    ];
    for (const [zoom, presses] of levels) {
      for (let i = 0; i < presses; i++) await press(session, "ctrl+plus");
      await untilZoomed(browser, width, zoom);
      const now = await fit(browser);
      expect(now, `${width} × ${height} at ${zoom * 100} %`).toMatchObject({
        overflow: 0,
        sessionButtonInside: true,
      });
      await shot(browser, `zoom-${width}x${height}-${zoom * 100}`);
    }
    await press(session, "ctrl+0");
    await untilZoomed(browser, width, 1);
  });
});
