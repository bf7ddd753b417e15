// A long recording, as a coach's full-length music can be, is measured like a short one without
// being decoded whole: its loudness, peak and waveform are stored with it and its seek strip draws
// its own waveform; an MP3 is decoded a piece at a time and reads as the same sound in a WAV.
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { newTempDir } from "./harness";
import { click, clickButton, sendToSession, storedQueueFields, textsOf } from "./fixtures/page";
import { playersOfThisFile } from "./fixtures/players";

const players = playersOfThisFile();

interface StoredLevel {
  title: string;
  loudnessLufs?: number | null;
  truePeakDbtp?: number | null;
  peaks?: number[];
}

/** Stereo at 44.1 kHz (a WAV in 16 bits): silence for its first half, then 997 Hz at -20 dBFS. */
function halfSilentTone(folder: string, name: string, seconds: number): string {
  const path = join(folder, name);
  const bits = name.endsWith(".wav") ? ["-b", "16"] : [];
  const half = `${seconds / 2}`;
  const tone = ["synth", half, "sine", "997", "gain", "-20", "pad", half, "0"];
  execFileSync("sox", ["-n", "-r", "44100", "-c", "2", ...bits, path, ...tone]);
  return path;
}

async function pickAndSend(browser: WebdriverIO.Browser, paths: string[]): Promise<void> {
  await click(browser, '[data-nav="playlists"]');
  await (await browser.$('[data-picker="playlists"]')).addValue(paths.join("\n"));
  await browser.waitUntil(async () => (await textsOf(browser, "[data-playlist-card]")).length > 0, {
    timeout: 60_000,
    timeoutMsg: "the picked playlist never came",
  });
  await sendToSession(browser);
}

/** The queue's stored measurements by title, once every track carries one. */
async function waitForMeasurements(
  browser: WebdriverIO.Browser,
  count: number,
): Promise<Map<string, StoredLevel>> {
  let stored: StoredLevel[] = [];
  const fields = ["title", "loudnessLufs", "truePeakDbtp", "peaks"];
  await browser.waitUntil(
    async () => {
      stored = await storedQueueFields<StoredLevel>(browser, fields);
      return stored.length === count && stored.every((record) => Array.isArray(record.peaks));
    },
    { timeout: 480_000, interval: 1000, timeoutMsg: "the tracks were never measured" },
  );
  return new Map(stored.map((record) => [record.title, record]));
}

describe("a long recording", () => {
  it("is measured and drawn like a short one", { timeout: 600_000 }, async () => {
    const folder = newTempDir("rivo-long-");
    // About 70 MB, beside the same sound in 4 s.
    const paths = [
      halfSilentTone(folder, "A Long Floor.wav", 400),
      halfSilentTone(folder, "B Short Beam.wav", 4),
    ];
    const { browser } = await players.openPlayer(1280, 800);
    await pickAndSend(browser, paths);
    const stored = await waitForMeasurements(browser, 2);
    const long = stored.get("A Long Floor");
    const short = stored.get("B Short Beam");
    // A stereo sine reads its crest level in LUFS; the silent half is gated out (the short one
    // reads a little lower, from the few gating blocks across its edge).
    expect(long!.loudnessLufs).toBeCloseTo(-20, 1);
    expect(short!.loudnessLufs).toBeCloseTo(-20, 0);
    expect(long!.truePeakDbtp).toBeCloseTo(short!.truePeakDbtp!, 1);
    // The waveform follows the sound: flat, then the tone, with one bar at the edge holding both.
    for (const { peaks } of [long!, short!]) {
      expect(peaks).toHaveLength(300);
      expect(Math.max(...peaks!.slice(0, 149))).toBe(0);
      expect(Math.min(...peaks!.slice(151))).toBeCloseTo(0.1, 2);
    }

    await click(browser, '[data-nav="player"]');
    const strip = '[data-seek-strip="wide"]';
    await browser.waitUntil(
      async () =>
        (await browser.execute(
          (s) => document.querySelector(s)?.getAttribute("data-waveform"),
          strip,
        )) === "measured",
      { timeout: 10_000, timeoutMsg: "the strip never drew the measured waveform" },
    );
  });

  it(
    "as an MP3, is decoded a piece at a time and reads as its whole decode does",
    { timeout: 600_000 },
    async () => {
      const folder = newTempDir("rivo-long-");
      // Two and a half minutes: five pieces of about 30 s, beside sox's decode of the whole file.
      const mp3 = halfSilentTone(folder, "A Vault.mp3", 150);
      const wav = join(folder, "B Vault.wav");
      execFileSync("sox", [mp3, "-b", "32", "-e", "floating-point", wav]);
      const { browser } = await players.openPlayer(1280, 800);
      await pickAndSend(browser, [mp3, wav]);
      const stored = await waitForMeasurements(browser, 2);
      const pieces = stored.get("A Vault")!;
      const whole = stored.get("B Vault")!;
      expect(pieces.loudnessLufs).toBeCloseTo(whole.loudnessLufs!, 1);
      expect(pieces.truePeakDbtp).toBeCloseTo(whole.truePeakDbtp!, 1);
      pieces.peaks!.forEach((peak, bar) => expect(peak).toBeCloseTo(whole.peaks![bar]!, 2));
    },
  );
});
