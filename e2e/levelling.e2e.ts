// Every routine at the same loudness: imported tones are measured and stored with their
// loudness, the player levels them to one target (and plays them as they are with the setting
// off), and the seek strips draw each file's own waveform.
import { afterEach, describe, expect, it } from "vitest";
import { BACKEND_BINARY } from "./backend/page-actions";
import { startPlayer, type PlayerSession } from "./harness";
import { click, queueAsPlaylist, waitForText, storedQueueFields } from "./fixtures/page";
import { levelToneFile } from "./fixtures/wav";
import { resizeInner } from "./fixtures/window";
import { holdStandInPort } from "./backend/port-hold";

holdStandInPort();

type Browser = WebdriverIO.Browser;

let session: PlayerSession | null = null;

afterEach(async () => {
  await session?.stop();
  session = null;
});

interface Levelling {
  elementVolume: number;
  boost: number;
  gainDb: number;
}

interface StoredLevel {
  title: string;
  loudnessLufs?: number | null;
  truePeakDbtp?: number | null;
  peaks?: number[];
}

/** The queue's records as the local database holds them. */
const storedQueue = (browser: Browser) =>
  storedQueueFields<StoredLevel>(browser, ["title", "loudnessLufs", "truePeakDbtp", "peaks"]);

async function waitForStoredLevels(browser: Browser, count: number): Promise<StoredLevel[]> {
  let records: StoredLevel[] = [];
  await browser.waitUntil(
    async () => {
      records = await storedQueue(browser);
      return records.length === count && records.every((r) => Array.isArray(r.peaks));
    },
    { timeout: 30000, interval: 200, timeoutMsg: "the tracks' loudness was never stored" },
  );
  return records;
}

const levelling = (browser: Browser) =>
  browser.execute(() => (window as unknown as { rivoLevelling: () => Levelling }).rivoLevelling());

/** What the music plays at, in dB, as the element's volume times the boost after it. */
async function heardDb(browser: Browser): Promise<number> {
  const { elementVolume, boost } = await levelling(browser);
  return 20 * Math.log10(elementVolume * boost);
}

const barHeights = (browser: Browser, strip: string) =>
  browser.execute(
    (selector: string) =>
      [...document.querySelectorAll<HTMLElement>(`${selector} .seek-bar`)].map((bar) =>
        parseFloat(bar.style.height),
      ),
    strip,
  );

const waveformKind = (browser: Browser, strip: string) =>
  browser.execute(
    (selector: string) => document.querySelector(selector)?.getAttribute("data-waveform") ?? null,
    strip,
  );

async function nextTrack(browser: Browser, title: string) {
  await click(browser, ".now-playing-card [aria-label=Next]");
  await waitForText(browser, '[data-text="title"]', (text) => text === title);
}

describe("loudness levelling", () => {
  it("measures two tones 20 dB apart, plays them at one level, and as they are with the setting off", async () => {
    // The build with the test hooks, which can read the gain after the element.
    session = await startPlayer({ binary: BACKEND_BINARY });
    const { browser } = session;
    await resizeInner(browser, 1280, 800);
    await queueAsPlaylist(browser, [
      levelToneFile("Loud.wav", 4, -6),
      levelToneFile("Quiet.wav", 4, -26),
    ]);
    const stored = await waitForStoredLevels(browser, 2);
    const loud = stored.find((record) => record.title === "Loud");
    const quiet = stored.find((record) => record.title === "Quiet");
    // A mono sine reads 3 LU below its crest level.
    expect(loud!.loudnessLufs).toBeCloseTo(-9, 0);
    expect(quiet!.loudnessLufs).toBeCloseTo(-29, 0);
    expect(loud!.loudnessLufs! - quiet!.loudnessLufs!).toBeCloseTo(20, 0);
    expect(loud!.truePeakDbtp).toBeCloseTo(-6, 0);

    // At the default target of -16 LUFS: the loud one 7 dB down, the quiet one 13 dB up, from
    // the default volume of 80 %.
    const volumeDb = 20 * Math.log10(0.8);
    await waitForText(browser, '[data-text="title"]', (text) => text === "Loud");
    const loudDb = await heardDb(browser);
    expect(loudDb).toBeCloseTo(volumeDb - 7, 0);
    await nextTrack(browser, "Quiet");
    const quietDb = await heardDb(browser);
    expect(quietDb).toBeCloseTo(volumeDb + 13, 0);
    expect(loudDb + loud!.loudnessLufs!).toBeCloseTo(quietDb + quiet!.loudnessLufs!, 0);
    expect((await levelling(browser)).elementVolume).toBeLessThanOrEqual(1);

    // The music really plays through the boost.
    await click(browser, "[data-main-button]");
    await browser.waitUntil(() => browser.execute(() => !document.querySelector("audio")?.paused), {
      timeout: 15000,
      timeoutMsg: "the quiet tone never played",
    });

    // Off: unity gain, only the volume.
    await click(browser, '[data-nav="settings"]');
    await click(browser, '[data-setting="levelLoudness"] [role="switch"]');
    await browser.waitUntil(async () => (await levelling(browser)).gainDb === 0, {
      timeout: 5000,
      timeoutMsg: "switching levelling off kept a gain",
    });
    expect(await heardDb(browser)).toBeCloseTo(volumeDb, 1);
  });

  it("draws a tone that is silent in its first half flat there, and loud after", async () => {
    session = await startPlayer();
    const { browser } = session;
    await resizeInner(browser, 1280, 800);
    await queueAsPlaylist(browser, [levelToneFile("Half.wav", 6, -12, 3)]);
    await waitForStoredLevels(browser, 1);
    const strip = '[data-seek-strip="wide"]';
    await browser.waitUntil(async () => (await waveformKind(browser, strip)) === "measured", {
      timeout: 10000,
      timeoutMsg: "the strip never drew the measured waveform",
    });
    const heights = await barHeights(browser, strip);
    const half = heights.length / 2;
    // One bar at the edge may hold both silence and tone.
    const first = heights.slice(0, half - 1);
    const second = heights.slice(half + 1);
    expect(Math.max(...first)).toBeLessThan(10);
    expect(Math.min(...second)).toBeGreaterThan(90);
  });
});
