// A long WAV, as a coach's full-length recording can be, is measured like a short one: its
// loudness, peak and waveform are stored with it and its seek strip draws its own waveform.
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { newTempDir } from "./harness";
import { click, clickButton, storedQueueFields, textsOf } from "./fixtures/page";
import { playersOfThisFile } from "./fixtures/players";

const players = playersOfThisFile();

interface StoredLevel {
  title: string;
  loudnessLufs?: number | null;
  truePeakDbtp?: number | null;
  peaks?: number[];
}

/** A stereo 16-bit WAV at 44.1 kHz: silence for its first half, then a 997 Hz tone at -20 dBFS. */
function halfSilentTone(folder: string, name: string, seconds: number): string {
  const path = join(folder, name);
  execFileSync(
    "sox",
    ["-n", "-r", "44100", "-c", "2", "-b", "16", path, "synth", `${seconds / 2}`].concat([
      "sine",
      "997",
      "gain",
      "-20",
      "pad",
      `${seconds / 2}`,
      "0",
    ]),
  );
  return path;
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
    await click(browser, '[data-nav="playlists"]');
    await (await browser.$('[data-picker="playlists"]')).addValue(paths.join("\n"));
    await browser.waitUntil(
      async () => (await textsOf(browser, "[data-playlist-card]")).length > 0,
      {
        timeout: 60_000,
        timeoutMsg: "the picked playlist never came",
      },
    );
    await clickButton(browser, "Send to Session");
    await clickButton(browser, "Yes, Replace");

    let stored: StoredLevel[] = [];
    await browser.waitUntil(
      async () => {
        stored = await storedQueueFields<StoredLevel>(browser, [
          "title",
          "loudnessLufs",
          "truePeakDbtp",
          "peaks",
        ]);
        return stored.length === 2 && stored.every((record) => Array.isArray(record.peaks));
      },
      { timeout: 480_000, interval: 1000, timeoutMsg: "the long track was never measured" },
    );
    const long = stored.find((record) => record.title === "A Long Floor");
    const short = stored.find((record) => record.title === "B Short Beam");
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
});
