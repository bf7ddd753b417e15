// The session read from the floor: the Coach View's routine name and clock in type sized to the
// window, the gap named once on the main screens, and the times as the coach hears them.
import { describe, expect, it } from "vitest";
import { playersOfThisFile, shot } from "./fixtures/players";
import { click, clickButton, queueAsPlaylist, textOf, waitForText } from "./fixtures/page";
import { openSheet } from "./fixtures/routine-sheet";
import { secondsOf } from "./fixtures/times";
import { resizeInner } from "./fixtures/window";
import { wavFile } from "./fixtures/wav";
import { drawnTexts } from "./fixtures/drawn-text";

const { openPlayer } = playersOfThisFile();

type Browser = WebdriverIO.Browser;

const SIZES = [
  [800, 600],
  [1280, 800],
  [1920, 1080],
] as const;

const COACH_TEXTS = {
  title: '[data-text="coach-title"]',
  elapsed: '[data-text="coach-time"]',
  left: '[data-text="coach-left"]',
  session: '[data-text="coach-figure"]',
};

/**
 * Sets the page's inner size with the Coach View open: it covers the main screens, so only the
 * window's own size is waited for.
 */
async function resizeCovered(browser: Browser, width: number, height: number): Promise<void> {
  for (let attempt = 0; attempt < 3; attempt++) {
    const [innerW, innerH] = await browser.execute(() => [innerWidth, innerHeight]);
    if (innerW === width && innerH === height) return;
    const size = await browser.getWindowSize();
    await browser.setWindowSize(size.width + width - innerW, size.height + height - innerH);
    await browser
      .waitUntil(
        () => browser.execute((w, h) => innerWidth === w && innerHeight === h, width, height),
        { timeout: 5000, interval: 50 },
      )
      .catch(() => {});
  }
  const [innerW, innerH] = await browser.execute(() => [innerWidth, innerHeight]);
  if (innerW !== width || innerH !== height)
    throw new Error(`the page did not take ${width} × ${height}, only ${innerW} × ${innerH}`);
}

const playing = (browser: Browser) =>
  browser.execute(() => document.querySelector("[data-coach-main]")?.ariaLabel === "Pause");

describe("the Coach View from the floor", () => {
  it("sizes the routine's name and clock to the window, above the session's time", async () => {
    const { browser } = await openPlayer(1280, 800);
    const title = "Senior Team Floor Routine Final";
    await queueAsPlaylist(browser, [wavFile(`${title}.wav`, 40)]);
    await click(browser, '[aria-label="Enter fullscreen mode"]');
    await click(browser, "[data-coach-main]");
    await browser.waitUntil(() => playing(browser), { timeout: 10000, interval: 50 });

    // And a tall window, where the view stands in one column.
    for (const [width, height] of [...SIZES, [600, 900] as const]) {
      await resizeCovered(browser, width, height);
      const heights = await drawnTexts(browser, COACH_TEXTS);
      // The figures, for a person to read beside the screenshots.
      console.log(
        `${width}×${height}: ` +
          Object.entries(heights)
            .map(([name, h]) => `${name} ${((h?.fraction ?? 0) * 100).toFixed(1)} %`)
            .join(", "),
      );
      const { title: name, elapsed, left, session } = heights;
      for (const text of [name, elapsed, left]) expect(text?.fraction).toBeGreaterThanOrEqual(0.06);
      // The session's time is large, but second to the routine.
      expect(session!.fraction).toBeLessThan(name!.fraction);
      expect(session!.fraction).toBeLessThan(elapsed!.fraction);
      // The name wraps onto a second line rather than being cut.
      expect(name!.lines).toBeLessThanOrEqual(2);
      expect(name!.cut).toBe(false);
      expect(await textOf(browser, COACH_TEXTS.title)).toBe(title);
      await shot(browser, `floor-heights-${width}x${height}`);
    }
  });
});

describe("a two-round session on the Coach View", () => {
  it.each(SIZES)(
    "at %i×%i names the round, the routine and what follows, and sums up what really ran",
    async (width, height) => {
      const { browser } = await openPlayer(1280, 800);
      await queueAsPlaylist(browser, [
        wavFile("Floor Junior Team.wav", 6, 440),
        wavFile("Vault.wav", 6, 550),
      ]);
      await click(browser, "[data-stepper=Gap] [aria-label='Gap down']");
      await click(browser, "[data-stepper=Repeat] [aria-label='Repeat up']");
      const planned = await textOf(browser, '[data-text="bar-total"]');
      await click(browser, '[aria-label="Enter fullscreen mode"]');
      await resizeCovered(browser, width, height);
      const size = `${width}x${height}`;

      await click(browser, "[data-coach-main]");
      await browser.waitUntil(() => playing(browser), { timeout: 10000, interval: 50 });
      expect(await textOf(browser, '[data-text="coach-round"]')).toBe("Round 1 of 2");
      expect(await textOf(browser, '[data-text="coach-position"]')).toBe("Routine 1 of 2");
      expect(await textOf(browser, '[data-text="coach-next"]')).toBe("Next: Vault");
      await shot(browser, `floor-${size}-playing`);

      await waitForText(browser, '[data-text="coach-next"]', (t) => t.includes("Round 2"), 20000);
      expect(await textOf(browser, '[data-text="coach-next"]')).toBe(
        "Next: Floor Junior Team · Round 2",
      );
      await waitForText(
        browser,
        '[data-text="cover-position"]',
        (t) => t.includes("Round 2"),
        20000,
      );
      expect(await textOf(browser, '[data-text="cover-title"]')).toBe("Floor Junior Team");
      await shot(browser, `floor-${size}-gap-round-2`);

      // Round 2: the first routine is skipped once it plays, the last plays to its end.
      await waitForText(browser, '[data-text="coach-round"]', (t) => t === "Round 2 of 2", 20000);
      await browser.waitUntil(() => playing(browser), { timeout: 10000, interval: 50 });
      await click(browser, "[data-coach-next]");
      await clickButton(browser, "Yes, Skip");
      await waitForText(browser, '[data-text="coach-title"]', (t) => t === "Vault");
      if (!(await playing(browser))) await click(browser, "[data-coach-main]");
      await browser.waitUntil(
        async () => (await textOf(browser, "[data-coach-complete]")) !== null,
        { timeout: 30000, interval: 100, timeoutMsg: "the session never completed" },
      );
      await shot(browser, `floor-${size}-complete`);

      expect(await textOf(browser, '[data-text="complete-line"]')).toBe("3 played, 1 skipped");
      expect(await textOf(browser, '[data-text="complete-detail"]')).toBe(`${planned} planned`);
      // Three plays of 6 s, two gaps of 5 s and a moment of the skipped one: not the plan's 0:39.
      const ran = secondsOf(await textOf(browser, '[data-figure="Time"] .coach-figure-value'));
      expect(ran).toBeGreaterThanOrEqual(27);
      expect(ran).toBeLessThan(secondsOf(planned));
    },
  );
});

describe("the gap on the main screens", () => {
  it("wide: names the next routine and shows the countdown once; the bar counts down", async () => {
    const { browser } = await openPlayer(1280, 800);
    await queueAsPlaylist(browser, [wavFile("A tone.wav", 4, 440), wavFile("B tone.wav", 4, 550)]);
    const planned = await textOf(browser, '[data-text="bar-total"]');
    expect(await textOf(browser, '[data-text="bar-left"]')).toBeNull();

    await click(browser, "[data-main-button]");
    const first = await waitForText(browser, '[data-text="bar-left"]', (t) => t !== "");
    await waitForText(browser, '[data-text="bar-left"]', (t) => secondsOf(t) < secondsOf(first));
    expect(await textOf(browser, '[data-text="bar-total"]')).toBe(planned);
    expect(await textOf(browser, "[data-bar-group=time] .bar-caption")).toBe("TOTAL SESSION TIME");

    await waitForText(browser, '[data-text="big-clock"]', (t) => /^\d+$/.test(t), 15000);
    await shot(browser, "floor-wide-gap");
    expect(await textOf(browser, '[data-text="title"]')).toBe("Next: B tone");
    expect(await textOf(browser, ".now-playing-sub")).toBe("Gap · Track 2 of 2");
    // The seconds show on the big clock only: not on the play button, not on the session button.
    expect(await textOf(browser, "[data-main-button]")).toBe("");
    expect(await textOf(browser, "[data-session-button]")).toBe("GAP");
  });

  it("compact: the countdown and the next title large", async () => {
    const { browser } = await openPlayer(1280, 800);
    await queueAsPlaylist(browser, [wavFile("A tone.wav", 3, 440), wavFile("B tone.wav", 3, 550)]);
    await resizeInner(browser, 800, 600);
    await click(browser, "[data-session-button]");
    await waitForText(
      browser,
      "[data-compact-gap] .compact-gap-digits",
      (t) => /^\d+$/.test(t),
      15000,
    );
    await shot(browser, "floor-compact-gap");
    expect(await textOf(browser, '[data-text="compact-next"]')).toBe("B tone");
    const heights = await drawnTexts(browser, {
      digits: "[data-compact-gap] .compact-gap-digits",
      next: '[data-text="compact-next"]',
      status: '[data-text="compact-status"]',
    });
    expect(heights.digits!.fraction).toBeGreaterThan(3 * heights.status!.fraction);
    expect(heights.next!.fraction).toBeGreaterThan(2 * heights.status!.fraction);
  });
});

describe("the routine's own clock", () => {
  it("counts from the routine's start point, up to its trimmed length at its tempo", async () => {
    const { browser } = await openPlayer(1280, 800);
    await queueAsPlaylist(browser, [wavFile("Trimmed.wav", 12)]);
    await openSheet(browser, "Trimmed");
    // 4 s to 10 s of the file at -20 %: 6 s of music that last 7.5 s.
    await browser.execute(() => {
      for (const [field, value] of [
        ["startSeconds", "4"],
        ["endSeconds", "10"],
        ["tempoPercent", "-20"],
      ]) {
        const input = document.querySelector<HTMLInputElement>(`[data-routine-field="${field}"]`);
        if (!input) throw new Error(`no field ${field}`);
        input.value = value!;
        input.dispatchEvent(new Event("change", { bubbles: true }));
      }
    });
    await click(browser, "[data-routine-save]");
    await click(browser, '[aria-label="Enter fullscreen mode"]');
    await waitForText(browser, '[data-text="coach-length"]', (t) => t === "of 0:08");
    expect(await textOf(browser, '[data-text="coach-left"]')).toBe("−00:08");

    // Watch the clocks from inside the page, where no second is missed.
    await browser.execute(() => {
      const seen: string[] = [];
      setInterval(() => {
        const time = document.querySelector('[data-text="coach-time"]')?.textContent ?? "";
        if (time !== seen.at(-1)) seen.push(time);
      }, 20);
      (window as unknown as { __clock: string[] }).__clock = seen;
    });
    await click(browser, "[data-coach-main]");
    await browser.waitUntil(() => playing(browser), { timeout: 10000, interval: 50 });
    await waitForText(browser, '[data-text="coach-time"]', (t) => t === "00:03", 10000);
    // The page's own watch may take its next look a little after this one on a busy machine.
    const watched = () =>
      browser.execute(() => (window as unknown as { __clock: string[] }).__clock);
    await browser.waitUntil(async () => (await watched()).includes("00:03"), {
      timeout: 5000,
      interval: 50,
      timeoutMsg: "the page's watch never saw 00:03",
    });
    const seen = await watched();
    // From the start point: never the file's own 00:04.
    expect(seen.slice(0, 4)).toEqual(["00:00", "00:01", "00:02", "00:03"]);
  });
});
