// The Coach View read from 10 m on a laptop: every line a coach needs at least 7.5 % of the window's
// height (the round and the routine's place 5 %), playing and in a gap, at the two laptop sizes;
// the view flashes on each of the gap's beeps and marks a routine's last seconds. Opened, started
// and stepped by the X keyboard and pointer; heights read off the boxes the window draws.
import { describe, expect, it } from "vitest";
import { run } from "./desktop";
import { playersOfThisFile } from "./fixtures/players";
import { handOf, type Hand } from "./fixtures/pointer";
import { queueAsPlaylist, textOf } from "./fixtures/page";
import { wavFile } from "./fixtures/wav";
import { drawnTexts } from "./fixtures/drawn-text";
import { saveShot } from "./fixtures/screenshot";

const { openPlayer } = playersOfThisFile();

type Browser = WebdriverIO.Browser;

const SIZES = [
  [1920, 1080],
  [1280, 800],
] as const;
const LARGE = 0.075;
const MEDIUM = 0.05;

const PLAYING = {
  title: { selector: '[data-text="coach-title"]', least: LARGE },
  clock: { selector: '[data-text="coach-time"]', least: LARGE },
  left: { selector: '[data-text="coach-left"]', least: LARGE },
  round: { selector: '[data-text="coach-round"]', least: MEDIUM },
  place: { selector: '[data-text="coach-position"]', least: MEDIUM },
};
const IN_GAP = {
  next: { selector: '[data-text="cover-title"]', least: LARGE },
  place: { selector: '[data-text="cover-position"]', least: MEDIUM },
  digits: { selector: '[data-text="cover-digits"]', least: LARGE },
};

async function expectReadable(
  browser: Browser,
  texts: Record<string, { selector: string; least: number }>,
  label: string,
) {
  const selectors = Object.fromEntries(Object.entries(texts).map(([n, t]) => [n, t.selector]));
  const heights = await drawnTexts(browser, selectors);
  console.log(
    `${label}: ` +
      Object.entries(heights)
        .map(([name, h]) => `${name} ${((h?.fraction ?? 0) * 100).toFixed(1)} %`)
        .join(", "),
  );
  for (const [name, { least }] of Object.entries(texts)) {
    const drawn = heights[name];
    expect(drawn, `${label} ${name}`).not.toBeNull();
    expect(drawn!.fraction, `${label} ${name}'s box`).toBeGreaterThanOrEqual(least);
    expect(drawn!.font, `${label} ${name}'s type`).toBeGreaterThanOrEqual(least);
    expect(drawn!.whole, `${label} ${name} whole on screen`).toBe(true);
  }
}

/** The page's size with the Coach View open (it covers the screens the usual wait looks at). */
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

/** The X screen as the coach sees it, kept for a person to look at. */
const screenshot = (browser: Browser, name: string) =>
  saveShot(browser, `coach-${name}`, { screen: true });

/** The colour on the X screen at a point of the page, as "#rrggbb". */
async function screenColour(browser: Browser, hand: Hand, x: number, y: number) {
  const [innerW, innerH] = await browser.execute(() => [innerWidth, innerHeight]);
  const geometry = await run("xdotool", ["getwindowgeometry", "--shell", hand.window]);
  const field = (name: string) => Number(new RegExp(`${name}=(-?\\d+)`).exec(geometry)?.[1] ?? 0);
  // The page fills the window below its header bar.
  const left = field("X") + (field("WIDTH") - innerW!) / 2 + x;
  const top = field("Y") + field("HEIGHT") - innerH! + y;
  const crop = `1x1+${Math.round(left)}+${Math.round(top)}`;
  const text = await run("import", ["-window", "root", "-crop", crop, "-depth", "8", "txt:-"]);
  return (/#[0-9A-Fa-f]{6}/.exec(text)?.[0] ?? "").toLowerCase();
}

const pinkish = (colour: string) =>
  parseInt(colour.slice(1, 3), 16) > 0xc0 && parseInt(colour.slice(3, 5), 16) < 0xa0;

/** Notes, from inside the page where no frame is missed, each beat flashed and the digits then. */
async function watchBeats(browser: Browser) {
  await browser.execute(() => {
    const seen: string[] = [];
    let last = "";
    const look = () => {
      const beat = document.querySelector("[data-coach-beat]")?.getAttribute("data-coach-beat");
      const digits = document.querySelector('[data-text="cover-digits"]')?.textContent ?? "";
      const now = beat ? `${beat}@${digits}` : "";
      if (now !== last && now) seen.push(now);
      last = now;
      requestAnimationFrame(look);
    };
    look();
    (window as unknown as { __beats: string[] }).__beats = seen;
  });
}

const playing = (browser: Browser) =>
  browser.execute(() => document.querySelector("[data-coach-main]")?.ariaLabel === "Pause");

describe("the Coach View from 10 m", () => {
  it("reads at both laptop sizes playing and in a gap, flashes on 3, 2, 1 and marks the end", async () => {
    const session = await openPlayer(1280, 800);
    const { browser } = session;
    await queueAsPlaylist(browser, [
      wavFile("Junior Team Floor Routine.wav", 16, 440),
      wavFile("Senior Vault Routine.wav", 8, 550),
    ]);
    const hand = await handOf(session);
    // A 15 s gap leaves time to measure it at both sizes.
    await hand.click('[data-stepper=Gap] [aria-label="Gap up"]');
    await browser.waitUntil(
      async () => (await textOf(browser, "[data-stepper=Gap]"))?.includes("15") ?? false,
      { timeout: 5000, interval: 50, timeoutMsg: "the gap never became 15 s" },
    );
    await hand.key("F5");
    await browser.waitUntil(
      () => browser.execute(() => !!document.querySelector("[data-coach-view]")),
      { timeout: 5000, interval: 50, timeoutMsg: "F5 did not open the Coach View" },
    );
    await watchBeats(browser);
    await hand.click("[data-coach-main]");
    await browser.waitUntil(() => playing(browser), { timeout: 10000, interval: 50 });

    for (const [width, height] of SIZES) {
      await resizeCovered(browser, width, height);
      await expectReadable(browser, PLAYING, `playing at ${width}×${height}`);
      await screenshot(browser, `playing-${width}x${height}`);
    }
    expect(await textOf(browser, PLAYING.title.selector)).toBe("Junior Team Floor Routine");

    // The last seconds: what is left in red and the view framed, from 10 s left.
    await browser.waitUntil(
      () => browser.execute(() => !!document.querySelector("[data-coach-view][data-ending]")),
      { timeout: 20000, interval: 50, timeoutMsg: "the routine's end was never marked" },
    );
    const left = await textOf(browser, PLAYING.left.selector);
    expect(Number(/(\d+)$/.exec(left ?? "")?.[1])).toBeLessThanOrEqual(10);
    const ending = await browser.execute(() => ({
      left: getComputedStyle(document.querySelector('[data-text="coach-left"]')!).color,
      frame: getComputedStyle(document.querySelector("[data-coach-view]")!).boxShadow,
    }));
    expect(ending.left).toBe("rgb(255, 59, 59)");
    expect(ending.frame).toContain("inset");
    await screenshot(browser, "ending-1280x800");

    // In the gap: the next routine beside the countdown, at both sizes.
    await browser.waitUntil(
      () => browser.execute(() => !!document.querySelector("[data-coach-cover]")),
      { timeout: 20000, interval: 50, timeoutMsg: "no gap came" },
    );
    expect(await browser.execute(() => !!document.querySelector("[data-ending]"))).toBe(false);
    for (const [width, height] of [...SIZES].reverse()) {
      await resizeCovered(browser, width, height);
      await expectReadable(browser, IN_GAP, `in a gap at ${width}×${height}`);
      await screenshot(browser, `gap-${width}x${height}`);
    }
    expect(await textOf(browser, IN_GAP.next.selector)).toBe("Senior Vault Routine");
    const digits = Number(await textOf(browser, IN_GAP.digits.selector));
    expect(digits).toBeGreaterThan(3);

    // Above 3 the view stays dark; on each beat the X screen shows the flash.
    const dark = await screenColour(browser, hand, 960, 10);
    expect(pinkish(dark), `before the beeps ${dark}`).toBe(false);
    const colours: string[] = [];
    while (await browser.execute(() => !!document.querySelector("[data-coach-cover]"))) {
      const beat = await browser.execute(() => !!document.querySelector("[data-coach-beat]"));
      if (!beat) {
        await new Promise((done) => setTimeout(done, 20));
        continue;
      }
      colours.push(await screenColour(browser, hand, 960, 10));
      // The first flash seen, kept for a person to look at.
      if (colours.filter(pinkish).length === 1 && pinkish(colours.at(-1)!))
        await saveShot(browser, "coach-beat-1920x1080", { screen: true, now: true });
    }
    console.log(`colours seen on the beats: ${colours.join(" ")}`);
    expect(colours.some(pinkish), `a flash on the screen among ${colours.join(" ")}`).toBe(true);
    const beats = await browser.execute(() => (window as unknown as { __beats: string[] }).__beats);
    expect(beats).toEqual(["3@3", "2@2", "1@1"]);
    await browser.waitUntil(() => playing(browser), { timeout: 10000, interval: 50 });
    expect(await browser.execute(() => !!document.querySelector("[data-coach-beat]"))).toBe(false);
  });

  it("does not flash once the coach switches the flash off in Settings", async () => {
    const session = await openPlayer(1280, 800);
    const { browser } = session;
    await queueAsPlaylist(browser, [
      wavFile("Beam Routine.wav", 3, 440),
      wavFile("Floor Routine.wav", 3, 550),
    ]);
    const hand = await handOf(session);
    await hand.click('[data-nav="settings"]');
    const flash = '.settings-page [role=switch][aria-label="Flash on the Beeps"]';
    await hand.click(flash);
    await browser.waitUntil(
      () =>
        browser.execute((s: string) => document.querySelector(s)?.ariaChecked === "false", flash),
      { timeout: 5000, interval: 50, timeoutMsg: "the flash never switched off" },
    );
    await hand.click('[data-nav="player"]');
    await hand.key("F5");
    await browser.waitUntil(
      () => browser.execute(() => !!document.querySelector("[data-coach-view]")),
      { timeout: 5000, interval: 50, timeoutMsg: "F5 did not open the Coach View" },
    );
    await watchBeats(browser);
    await browser.execute(() => {
      const digits: string[] = [];
      const look = () => {
        const now = document.querySelector('[data-text="cover-digits"]')?.textContent ?? "";
        if (now && now !== digits.at(-1)) digits.push(now);
        requestAnimationFrame(look);
      };
      look();
      (window as unknown as { __digits: string[] }).__digits = digits;
    });
    await hand.click("[data-coach-main]");
    await browser.waitUntil(
      () => browser.execute(() => !!document.querySelector("[data-coach-cover]")),
      { timeout: 20000, interval: 50, timeoutMsg: "no gap came" },
    );
    await browser.waitUntil(() => playing(browser), { timeout: 20000, interval: 50 });
    const seen = await browser.execute(() => ({
      beats: (window as unknown as { __beats: string[] }).__beats,
      digits: (window as unknown as { __digits: string[] }).__digits,
    }));
    expect(seen.digits.slice(-3)).toEqual(["3", "2", "1"]);
    expect(seen.beats).toEqual([]);
  });
});
