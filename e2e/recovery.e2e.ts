// A session in front of the gym carries on with nobody pressing: past a damaged file, and past a
// track whose object URL went bad before its start (it plays from its file instead).
import { spawnSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { newTempDir, startPlayer, type PlayerSession } from "./harness";
import { startsAtOnce } from "./fixtures/settings";
import {
  click,
  queueAsPlaylist,
  recordSession,
  sessionRecord,
  textsOf,
  type SessionRecord,
} from "./fixtures/page";
import { wavFile, type PageFile } from "./fixtures/wav";
import { resizeInner } from "./fixtures/window";

let session: PlayerSession | null = null;

afterEach(async () => {
  await session?.stop();
  session = null;
});

/**
 * A FLAC whose header promises `seconds` of sound while only its first quarter holds any: the rest
 * is cut off, or noise where the frames should be.
 */
function damagedFlac(name: string, seconds: number, damage: "cut" | "noise"): PageFile {
  const folder = newTempDir("rivo-flac-");
  const whole = join(folder, "whole.flac");
  const made = spawnSync("sox", [
    "-n",
    "-r",
    "22050",
    "-c",
    "1",
    whole,
    "synth",
    String(seconds),
    "sine",
    "500",
  ]);
  if (made.status !== 0) throw new Error(`sox: ${made.stderr.toString()}`);
  const bytes = readFileSync(whole);
  const quarter = Math.floor(bytes.length / 4);
  let damaged = bytes.subarray(0, quarter);
  if (damage === "noise") {
    damaged = Buffer.from(bytes);
    let seed = 7;
    for (let i = quarter; i < damaged.length; i++) {
      seed = (seed * 1103515245 + 12345) & 0x7fffffff;
      damaged[i] = seed >> 16;
    }
  }
  writeFileSync(join(folder, name), damaged);
  return { name, type: "audio/flac", base64: damaged.toString("base64") };
}

/** Queues the files as one playlist, sets the gap to 0, starts, and waits for the end. */
async function runSession(
  browser: WebdriverIO.Browser,
  files: PageFile[],
  beforeStart = async () => {},
): Promise<SessionRecord> {
  await startsAtOnce(browser);
  await resizeInner(browser, 1280, 800);
  await queueAsPlaylist(browser, files);
  await click(browser, "[data-stepper=Gap] [aria-label='Gap down']");
  await click(browser, "[data-stepper=Gap] [aria-label='Gap down']");
  await recordSession(browser);
  await beforeStart();
  await click(browser, "[data-main-button]");
  await browser.waitUntil(
    () => browser.execute(() => !!document.querySelector("[data-complete-cover]")),
    { timeout: 60000, interval: 100, timeoutMsg: "the session never completed by itself" },
  );
  return sessionRecord(browser);
}

const queueTitles = (browser: WebdriverIO.Browser) =>
  textsOf(browser, "[data-queue-row] .queue-title");

describe("a session left to itself", () => {
  it.each(["noise", "cut"] as const)(
    "plays on to its end past a FLAC damaged by %s after its first quarter",
    async (damage) => {
      session = await startPlayer();
      const { browser } = session;
      const log = await runSession(browser, [
        wavFile("1 Floor.wav", 2, 440),
        damagedFlac("2 Beam.flac", 8, damage),
        wavFile("3 Vault.wav", 2, 660),
      ]);
      const others = (titles: string[]) => titles.filter((title) => title !== "2 Beam");
      expect(others(log.plays)).toEqual(others(await queueTitles(browser)));
      if (damage === "cut") {
        // Heard to its end, the cut file's length is what it holds, not what its header says.
        const beam = await browser.execute(
          () =>
            [...document.querySelectorAll("[data-queue-row]")]
              .find((row) => row.querySelector(".queue-title")?.textContent === "2 Beam")
              ?.querySelector(".queue-duration-value")?.textContent,
        );
        expect(beam).toBe("0:02");
      }
      // However the file fails, if it does, the coach is told which one was skipped.
      for (const notice of log.notices) {
        expect(notice).toBe('Skipped "2 Beam": it could not be played');
      }
    },
  );

  it("plays a track whose object URL went bad from its file, with no notice", async () => {
    session = await startPlayer();
    const { browser } = session;
    const log = await runSession(
      browser,
      [wavFile("1 Floor.wav", 2, 440), wavFile("2 Beam.wav", 2, 550)],
      async () => {
        // The second source the element is given is released just before it loads.
        await browser.execute(() => {
          const source = Object.getOwnPropertyDescriptor(HTMLMediaElement.prototype, "src")!;
          const seen: string[] = [];
          (window as unknown as { __sources: string[] }).__sources = seen;
          Object.defineProperty(HTMLMediaElement.prototype, "src", {
            ...source,
            set(this: HTMLMediaElement, url: string) {
              if (url && !seen.includes(url)) seen.push(url);
              if (seen.length === 2 && seen[1] === url) URL.revokeObjectURL(url);
              source.set!.call(this, url);
            },
          });
        });
      },
    );
    expect([...new Set(log.plays)]).toEqual(await queueTitles(browser));
    expect(log.notices).toEqual([]);
    // The last try read the file through a URL of its own.
    const sources = await browser.execute(
      () => (window as unknown as { __sources: string[] }).__sources,
    );
    expect(sources).toHaveLength(3);
  });
});
