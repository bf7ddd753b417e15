// Imports a coach can predict and trust: files land in name order (numbers by value), whatever
// is left out is named in a notice the coach dismisses, and a long import shows how far it has
// got while the screens stay usable.
import { afterEach, describe, expect, it } from "vitest";
import { startPlayer, type PlayerSession } from "./harness";
import {
  click,
  clickButton,
  pickFiles,
  sendToSession,
  textOf,
  textsOf,
  waitForCount,
} from "./fixtures/page";
import { textFile, wavFile, type PageFile } from "./fixtures/wav";
import { resizeInner } from "./fixtures/window";
import { saveShot as shot } from "./fixtures/screenshot";

type Browser = WebdriverIO.Browser;

let session: PlayerSession | null = null;

afterEach(async () => {
  await session?.stop();
  session = null;
});

async function open(width: number, height: number): Promise<Browser> {
  session = await startPlayer();
  await resizeInner(session.browser, width, height);
  return session.browser;
}

/** A few fixed, meaningless bytes under an audio name and type. */
function brokenWav(name: string): PageFile {
  const bytes = Buffer.from([0x5a, 0x13, 0xe7, 0x02, 0x9c, 0x41, 0xd8, 0x77, 0x0b, 0xf3, 0x66]);
  return { name, type: "audio/wav", base64: bytes.toString("base64") };
}

/** The four routines and two files that cannot land, in no useful order. */
const MIXED = [
  wavFile("10 Floor.wav", 1, 440),
  textFile("notes.txt"),
  wavFile("2 Beam.wav", 1, 550),
  brokenWav("broken.wav"),
  wavFile("11 bars.wav", 1, 660),
  wavFile("1 Vault.wav", 1, 770),
];
const IN_ORDER = ["1 Vault", "2 Beam", "10 Floor", "11 bars"];
const REPORT = "2 files skipped: notes.txt (not audio), broken.wav (could not be read)";

const present = (browser: Browser, selector: string) =>
  browser.execute((s: string) => !!document.querySelector(s), selector);

async function waitForReport(browser: Browser): Promise<string> {
  await browser.waitUntil(() => present(browser, "[data-import-report]"), {
    timeout: 20000,
    interval: 50,
    timeoutMsg: "no import report came",
  });
  return (await textOf(browser, "[data-import-report-text]")) ?? "";
}

async function waitGone(browser: Browser, selector: string, why: string) {
  await browser.waitUntil(async () => !(await present(browser, selector)), {
    timeout: 5000,
    interval: 50,
    timeoutMsg: why,
  });
}

/** A key as the window would deliver it to the page. */
const pressEscape = (browser: Browser) =>
  browser.execute(() =>
    document.body.dispatchEvent(
      new KeyboardEvent("keydown", { key: "Escape", code: "Escape", bubbles: true }),
    ),
  );

describe("picking a mix of files", () => {
  it("into Uploaded Tracks lands them in name order and names the two left out; Escape dismisses", async () => {
    const browser = await open(1280, 800);
    await pickFiles(browser, "player", MIXED);
    const report = await waitForReport(browser);
    // The report comes once the whole pick has settled: every good file is in by then.
    expect(await textsOf(browser, "[data-uploaded-track] .row-title")).toEqual(IN_ORDER);
    expect(report).toBe(REPORT);
    await shot(browser, "import-report-wide");
    await pressEscape(browser);
    await waitGone(browser, "[data-import-report]", "Escape left the report open");

    // The same pick again gives the same order, after the first four.
    await pickFiles(browser, "player", [...MIXED].reverse());
    expect(await waitForReport(browser)).toBe(REPORT);
    expect(await textsOf(browser, "[data-uploaded-track] .row-title")).toEqual([
      ...IN_ORDER,
      ...IN_ORDER,
    ]);
    await clickButton(browser, "OK", "[data-import-report]");
    await waitGone(browser, "[data-import-report]", "OK left the report open");
  });

  it("into a playlist keeps name order in the queue; the notice names the two and OK dismisses", async () => {
    const browser = await open(1280, 800);
    await click(browser, '[data-nav="playlists"]');
    await pickFiles(browser, "playlists", MIXED);
    await waitForCount(browser, "[data-playlist-card]", 1);
    expect(await waitForReport(browser)).toBe(REPORT);
    await shot(browser, "import-report-playlists");
    await clickButton(browser, "OK", "[data-import-report]");
    await waitGone(browser, "[data-import-report]", "OK left the report open");

    await sendToSession(browser, "[data-playlist-card]");
    await click(browser, '[data-nav="player"]');
    await waitForCount(browser, "[data-queue-row]", 4);
    expect(await textsOf(browser, "[data-queue-row] .queue-title")).toEqual(IN_ORDER);
  });
});

/** Keeps, inside the page, every progress text shown and whether the screen beneath took presses. */
function watchProgress(browser: Browser) {
  return browser.execute(() => {
    const seen = { texts: [] as string[], visible: true, blocking: false };
    const look = () => {
      const shown = document.querySelector<HTMLElement>("[data-import-progress]");
      if (!shown) return;
      const text = shown.textContent ?? "";
      if (text !== seen.texts[seen.texts.length - 1]) seen.texts.push(text);
      const box = shown.getBoundingClientRect();
      const inView =
        box.width > 0 && box.top >= 0 && box.bottom <= innerHeight && box.right <= innerWidth;
      seen.visible &&= inView && getComputedStyle(shown).visibility === "visible";
      // A press on the line goes through to the screen beneath it.
      const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
      seen.blocking ||= !!hit?.closest(".import-notice");
    };
    new MutationObserver(look).observe(document.body, {
      subtree: true,
      childList: true,
      characterData: true,
    });
    (window as unknown as { __progress: typeof seen }).__progress = seen;
  });
}

const progressSeen = (browser: Browser) =>
  browser.execute(
    () =>
      (
        window as unknown as {
          __progress: { texts: string[]; visible: boolean; blocking: boolean };
        }
      ).__progress,
  );

describe("a long import", () => {
  const tones = Array.from({ length: 30 }, (_, i) => wavFile(`Tone ${30 - i}.wav`, 0.5, 300 + i));

  it.each([
    ["wide", 1280, 800, null, "player", "[data-uploaded-track] .row-title"],
    ["compact", 600, 900, '[data-tab="playlists"]', "playlists", "[data-playlist-card]"],
  ])(
    "shows how far it has got on the %s layout, then goes",
    async (_layout, width, height, tab, zone, landed) => {
      const browser = await open(width, height);
      if (tab) await click(browser, tab);
      await watchProgress(browser);
      await pickFiles(browser, zone, tones);
      await waitForCount(browser, landed, zone === "player" ? 30 : 1);
      await waitGone(browser, "[data-import-progress]", "the progress stayed after the import");
      const { texts, visible, blocking } = await progressSeen(browser);
      // Thirty probes four at a time: the line moves on while the coach watches.
      expect(texts.length).toBeGreaterThan(1);
      const counts = texts.map((text) => {
        const match = /^Importing (\d+) of 30…$/.exec(text);
        expect(match, text).not.toBeNull();
        return Number(match![1]);
      });
      expect(counts).toEqual([...counts].sort((a, b) => a - b));
      expect(counts[counts.length - 1]).toBeLessThanOrEqual(30);
      expect(visible).toBe(true);
      expect(blocking).toBe(false);
      expect(await present(browser, "[data-import-report]")).toBe(false);
      if (zone === "player") {
        expect(await textsOf(browser, "[data-uploaded-track] .row-title")).toEqual(
          Array.from({ length: 30 }, (_, i) => `Tone ${i + 1}`),
        );
      } else {
        expect(await textOf(browser, "[data-playlist-card] .card-meta")).toMatch(/^30 tracks/);
        expect(await textsOf(browser, "[data-playlist-card] .card-track-title")).toEqual([
          "Tone 1",
          "Tone 2",
        ]);
      }
    },
  );
});
