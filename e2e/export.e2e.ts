// A routine exported for a meet, through the real executable: set in its sheet (trimmed, faded,
// at 110 %, its gain), exported as MP3 and as WAV into a folder chosen in the toolkit's folder
// chooser with the keyboard, and measured back from the files with sox: as long as the session
// plays it, as loud, faded at its end. A folder too small for it keeps nothing and says why.
import { execFileSync } from "node:child_process";
import { mkdirSync, readdirSync, rmSync } from "node:fs";
import { join } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { run } from "./desktop";
import { newTempDir, startPlayer, type PlayerSession } from "./harness";
import { queueAsPlaylist, storedQueueFields, textOf } from "./fixtures/page";
import { handOf, type Hand } from "./fixtures/pointer";
import { fieldProblems, typeIntoField } from "./fixtures/routine-sheet";
import { saveShot } from "./fixtures/screenshot";
import { levelToneFile } from "./fixtures/wav";
import { resizeInner } from "./fixtures/window";

type Browser = WebdriverIO.Browser;

const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));
const D = "\u2013";

let session: PlayerSession | null = null;
const mounts: string[] = [];
const folders: string[] = [];

afterEach(async () => {
  await session?.stop();
  session = null;
  for (const mount of mounts.splice(0)) execFileSync("umount", ["-l", mount]);
  for (const folder of folders.splice(0)) rmSync(folder, { recursive: true, force: true });
});

// The routine: 40 s of a 997 Hz tone whose crest is at -20 dBFS (so -23 LUFS), played from 2 s to
// 32 s at 110 % with a 3 s fade and the coach's +3 dB.
const START = 2;
const END = 32;
const RATE = 1.1;
const FADE = 3;
const GAIN = 3;
const PLAYS = (END - START) / RATE;
const TARGET_LUFS = -16;

async function windowNamed(name: string): Promise<string> {
  for (let attempt = 0; attempt < 200; attempt++) {
    const found = await run("xdotool", ["search", "--onlyvisible", "--name", `^${name}$`]);
    if (found !== "") return found.split("\n")[0]!;
    await sleep(100);
  }
  throw new Error(`no window "${name}"`);
}

/** Answers the folder chooser with `folder`, typed as a coach types a path. */
async function chooseFolder(folder: string): Promise<void> {
  const chooser = await windowNamed("Choose a folder for the routines");
  await run("xdotool", ["windowfocus", "--sync", chooser]);
  await run("xdotool", ["key", "ctrl+l"]);
  await run("xdotool", ["type", "--delay", "20", folder]);
  await run("xdotool", ["key", "Return"]);
}

/** Types `text` into the routine sheet's entry field `key`, and leaves it with Tab. */
async function typeEntry(browser: Browser, hand: Hand, key: string, text: string) {
  await hand.click(`[data-routine-entry-field="${key}"]`);
  await run("xdotool", ["type", "--clearmodifiers", "--delay", "20", text]);
  await hand.key("Tab");
  await browser.waitUntil(
    () =>
      browser.execute(
        (name: string) => document.activeElement?.getAttribute("data-routine-entry-field") !== name,
        key,
      ),
    { timeout: 5000, timeoutMsg: `the keys never left the ${key} field` },
  );
}

const present = (browser: Browser, selector: string) =>
  browser.execute((s: string) => document.querySelector(s) !== null, selector);

async function until(
  browser: Browser,
  what: string,
  check: () => Promise<boolean>,
  timeout = 60000,
) {
  await browser.waitUntil(check, { timeout, interval: 100, timeoutMsg: `never: ${what}` });
}

/** The routine in the queue, set in its sheet by hand and saved, measured and levelled. */
async function setUpRoutine(browser: Browser, hand: Hand) {
  await queueAsPlaylist(browser, [levelToneFile("Firebird.wav", 40, -20)]);
  await until(browser, "the routine's loudness stored", async () => {
    const [record] = await storedQueueFields<{ peaks?: unknown }>(browser, ["peaks"]);
    return Array.isArray(record?.peaks);
  });
  await hand.click("[data-queue-row] [data-routine-open]");
  await until(browser, "the sheet open", () => present(browser, '[data-dialog="routine-sheet"]'));
  for (const [field, text] of [
    ["startSeconds", String(START)],
    ["endSeconds", String(END)],
    ["fadeOutSeconds", String(FADE)],
    ["tempoPercent", "10"],
    ["gainOffsetDb", String(GAIN)],
  ] as const) {
    await typeIntoField(session!, field, text);
  }
  await typeEntry(browser, hand, "entryGymnast", "Ana Silva");
  await typeEntry(browser, hand, "entryNumber", "12");
  expect(await fieldProblems(browser)).toEqual({});
  await hand.click("[data-routine-save]");
  await until(
    browser,
    "the sheet closed",
    async () => !(await present(browser, '[data-dialog="routine-sheet"]')),
  );
}

/** From the routine's sheet, exports it in `format` to `folder`; the dialog's outcome. */
async function exportRoutine(browser: Browser, hand: Hand, format: string, folder: string) {
  if (!(await present(browser, '[data-dialog="export"]'))) {
    await hand.click("[data-queue-row] [data-routine-open]");
    await until(browser, "the sheet open", () => present(browser, "[data-routine-export]"));
    await hand.click("[data-routine-export]");
    await until(browser, "the export dialog open", () =>
      present(browser, '[data-dialog="export"]'),
    );
  }
  await hand.click(`[data-export-format="${format}"]`);
  await hand.click("[data-export-start]");
  await chooseFolder(folder);
  await until(browser, "the export ended", () => present(browser, "[data-export-outcome]"), 120000);
  return {
    phase: await browser.execute(() =>
      document.querySelector("[data-export-outcome]")?.getAttribute("data-export-outcome"),
    ),
    text: (await textOf(browser, "[data-export-outcome]")) ?? "",
  };
}

/** What sox says of `file` (it says its figures on the error stream). */
const soxSays = (file: string, effects: string) =>
  execFileSync("sh", ["-c", `sox "$0" -n ${effects} 2>&1`, file], { encoding: "utf8" });
/** The RMS level in dBFS of `seconds` of `file` from `from`. */
const rmsDb = (file: string, from: number, seconds: number) =>
  Number(/RMS lev dB\s+(-?[\d.]+)/.exec(soxSays(file, `trim ${from} ${seconds} stats`))?.[1]);
/** Seconds of audio in `file` as sox decodes it. */
const decodedSeconds = (file: string) =>
  Number(/Length \(seconds\):\s+([\d.]+)/.exec(soxSays(file, "stat"))?.[1]);

describe("a routine exported for a meet", () => {
  it("as MP3 and WAV plays as long and as loud as the session plays it, faded at its end", async () => {
    session = await startPlayer();
    const { browser } = session;
    await resizeInner(browser, 1280, 800);
    const hand = await handOf(session);
    await setUpRoutine(browser, hand);
    // The session levels every routine to the target loudness (-16 LUFS unless the coach sets
    // another; this tone's peak leaves room for it), then adds the coach's own gain.
    const [stored] = await storedQueueFields<{ loudnessLufs: number }>(browser, ["loudnessLufs"]);
    const levelling = TARGET_LUFS - stored!.loudnessLufs;
    const sessionLufs = TARGET_LUFS + GAIN;
    console.log("the session plays it at", { levelling, gain: GAIN, lufs: sessionLufs });

    const stick = newTempDir("rivo-stick-");
    folders.push(stick);
    const source = join(stick, "source.wav");
    execFileSync("sh", ["-c", `cat > "$0"`, source], {
      input: Buffer.from(levelToneFile("Firebird.wav", 40, -20).base64, "base64"),
    });
    const sourceRms = rmsDb(source, 5, 10);
    rmSync(source);

    const mp3 = await exportRoutine(browser, hand, "mp3", stick);
    expect(mp3.phase).toBe("done");
    expect(mp3.text).toBe(`1 routine exported to ${stick.split("/").pop()}.`);
    await saveShot(browser, "export-dialog-done");
    const wav = await exportRoutine(browser, hand, "wav", stick);
    expect(wav.phase).toBe("done");

    const name = `Ana Silva ${D} 12 ${D} Firebird`;
    // Whole files under their meet names, and nothing hidden left beside them.
    expect(readdirSync(stick).sort()).toEqual([`${name}.mp3`, `${name}.wav`]);
    for (const extension of ["mp3", "wav"]) {
      const file = join(stick, `${name}.${extension}`);
      const seconds = decodedSeconds(file);
      const body = rmsDb(file, 3, 10);
      const fadeMiddle = rmsDb(file, PLAYS - FADE / 2 - 0.1, 0.2);
      const tail = rmsDb(file, PLAYS - 0.25, 0.2);
      console.log(`${extension}:`, {
        seconds,
        expected: PLAYS,
        body,
        sourceRms,
        sessionLufs,
        fadeMiddle,
        tail,
      });
      expect(Math.abs(seconds - PLAYS)).toBeLessThan(0.02);
      // A 997 Hz tone's loudness is its RMS level; so the file's level, and the gain it was given.
      expect(Math.abs(body - sessionLufs)).toBeLessThan(0.5);
      expect(Math.abs(body - sourceRms - (levelling + GAIN))).toBeLessThan(0.5);
      // The session's fade: a quarter of the level half way (-12 dB), silence at its end.
      expect(fadeMiddle - body).toBeGreaterThan(-15);
      expect(fadeMiddle - body).toBeLessThan(-9);
      expect(tail - body).toBeLessThan(-30);
    }
  });

  it("into a folder with too little room keeps no part of it and says the folder is full", async () => {
    session = await startPlayer();
    const { browser } = session;
    await resizeInner(browser, 1280, 800);
    const hand = await handOf(session);
    await setUpRoutine(browser, hand);
    // A stick of 256 KiB: the WAV of the routine needs 2.4 MB.
    const outer = newTempDir("rivo-small-stick-");
    folders.push(outer);
    const stick = join(outer, "STICK");
    mkdirSync(stick);
    execFileSync("mount", ["-t", "tmpfs", "-o", "size=256k", "tmpfs", stick]);
    mounts.push(stick);

    const outcome = await exportRoutine(browser, hand, "wav", stick);
    await saveShot(browser, "export-dialog-folder-full");
    expect(outcome.phase).toBe("failed");
    expect(outcome.text).toContain("The folder is full.");
    expect(outcome.text).toContain("Nothing half-written was left in the folder.");
    expect(readdirSync(stick)).toEqual([]);
  });

  it("a whole playlist from its card, each routine opening with the start beep, the bar filling", async () => {
    session = await startPlayer();
    const { browser } = session;
    await resizeInner(browser, 1280, 800);
    const hand = await handOf(session);
    const titles = ["Vault", "Bars", "Beam"];
    await queueAsPlaylist(
      browser,
      titles.map((title) => levelToneFile(`${title}.wav`, 120, -20)),
    );
    await hand.click('[data-nav="playlists"]');
    await hand.click("[data-playlist-export]");
    await until(browser, "the export dialog open", () =>
      present(browser, '[data-dialog="export"]'),
    );
    await hand.click("[data-export-beep]");
    // Every value the bar shows, from the moment it shows.
    await browser.execute(() => {
      const seen: number[] = [];
      (window as unknown as { barSeen: number[] }).barSeen = seen;
      new MutationObserver(() => {
        const bar = document.querySelector("[data-export-progress] [role=progressbar]");
        const value = Number(bar?.getAttribute("aria-valuenow") ?? NaN);
        if (!Number.isNaN(value) && seen[seen.length - 1] !== value) seen.push(value);
      }).observe(document.body, { subtree: true, childList: true, attributes: true });
    });
    const stick = newTempDir("rivo-stick-");
    folders.push(stick);
    await hand.click("[data-export-start]");
    await chooseFolder(stick);
    await until(browser, "the bar shown", () => present(browser, "[data-export-progress]"));
    await saveShot(browser, "export-dialog-playlist");
    await until(
      browser,
      "the export ended",
      () => present(browser, "[data-export-outcome]"),
      120000,
    );
    expect(await textOf(browser, "[data-export-outcome]")).toBe(
      `3 routines exported to ${stick.split("/").pop()}.`,
    );
    const seen = await browser.execute(() => (window as unknown as { barSeen: number[] }).barSeen);
    console.log("the bar showed", seen);
    expect(seen.length).toBeGreaterThan(3);
    expect([...seen].sort((a, b) => a - b)).toEqual(seen);

    expect(readdirSync(stick).sort()).toEqual(titles.map((title) => `${title}.mp3`).sort());
    for (const title of titles) {
      const file = join(stick, `${title}.mp3`);
      // The beep's lead, then the routine whole.
      expect(Math.abs(decodedSeconds(file) - (1 + 120))).toBeLessThan(0.02);
      const beep = rmsDb(file, 0.01, 0.1);
      const quiet = rmsDb(file, 0.3, 0.6);
      const music = rmsDb(file, 3, 10);
      console.log(`${title}:`, { beep, quiet, music });
      expect(beep).toBeGreaterThan(-25);
      expect(quiet).toBeLessThan(-60);
      expect(Math.abs(music - TARGET_LUFS)).toBeLessThan(0.5);
    }
  });

  it("to a stick pulled out while a playlist is written stops, says so, and leaves nothing on it", async () => {
    session = await startPlayer();
    const { browser } = session;
    await resizeInner(browser, 1280, 800);
    const hand = await handOf(session);
    const titles = ["Vault", "Bars", "Beam"];
    await queueAsPlaylist(
      browser,
      titles.map((title) => levelToneFile(`${title}.wav`, 300, -20)),
    );
    const outer = newTempDir("rivo-pulled-stick-");
    folders.push(outer);
    const stick = join(outer, "STICK");
    mkdirSync(stick);
    execFileSync("mount", ["-t", "tmpfs", "-o", "size=64m", "tmpfs", stick]);
    mounts.push(stick);

    await hand.click('[data-nav="playlists"]');
    await hand.click("[data-playlist-export]");
    await until(browser, "the export dialog open", () =>
      present(browser, '[data-dialog="export"]'),
    );
    await hand.click("[data-export-start]");
    await chooseFolder(stick);
    // Pulled out while the first routine is being written: its file system goes, and only the
    // empty place it was mounted on is left.
    await until(browser, "the first routine under way", () =>
      browser.execute(() => {
        const bar = document.querySelector("[data-export-progress] [role=progressbar]");
        return Number(bar?.getAttribute("aria-valuenow") ?? 0) >= 2;
      }),
    );
    execFileSync("umount", ["-l", stick]);
    mounts.splice(mounts.indexOf(stick), 1);
    await until(
      browser,
      "the export ended",
      () => present(browser, "[data-export-outcome]"),
      120000,
    );
    await saveShot(browser, "export-dialog-stick-pulled");
    const outcome = (await textOf(browser, "[data-export-outcome]")) ?? "";
    expect(outcome).toContain("was not exported. The folder is gone: was the stick pulled out?");
    expect(outcome).toContain("Nothing half-written was left in the folder.");
    expect(readdirSync(stick)).toEqual([]);
  });
});
