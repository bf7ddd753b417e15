// The chosen speaker, against a PulseAudio server of the test's own with two null sinks: the
// coach picks the gym's speaker in Settings with the pointer, the music and the countdown's beeps
// play into it, the speaker is pulled out mid-play (the sound goes on where the system falls
// back, and every screen says so) and plugged in again (the sound comes back to it).
import { afterEach, describe, expect, it } from "vitest";
import { run, windowBeneath } from "./desktop";
import { isPlaying, queueAsPlaylist, textOf, waitForText } from "./fixtures/page";
import { pointerClick } from "./fixtures/pointer";
import { reloadPage } from "./fixtures/settings";
import { waitUntilStoredWhole } from "./fixtures/store";
import { speakerModule, startSoundServer, type SoundServer } from "./fixtures/sound-server";
import { wavFile } from "./fixtures/wav";
import { resizeInner } from "./fixtures/window";
import { startPlayer, type PlayerSession } from "./harness";

let session: PlayerSession | null = null;
let server: SoundServer | null = null;

afterEach(async () => {
  await session?.stop();
  session = null;
  server?.stop();
  server = null;
});

async function until(
  browser: WebdriverIO.Browser,
  check: () => Promise<boolean>,
  timeoutMsg: string,
): Promise<void> {
  await browser.waitUntil(check, { timeout: 20000, interval: 100, timeoutMsg });
}

const everyStreamOn = async (sound: SoundServer, sink: string) => {
  const sinks = await sound.streamSinks();
  return sinks.length > 0 && sinks.every((name) => name === sink);
};

const checked = (browser: WebdriverIO.Browser, name: string) =>
  browser.execute(
    (n: string) => document.querySelector(`[data-output="${n}"]`)?.ariaChecked === "true",
    name,
  );

describe("the chosen speaker", () => {
  it("carries the music, and the sound follows it out and back in during a play", async () => {
    const sound = await startSoundServer([
      { name: "laptop", description: "Laptop-Speakers" },
      { name: "gym", description: "Gym-Speaker" },
    ]);
    server = sound;
    session = await startPlayer({ env: { PULSE_SERVER: sound.address } });
    const { browser } = session;
    await resizeInner(browser, 1280, 800);
    await queueAsPlaylist(browser, [wavFile("Floor.wav", 90)]);
    const window = await windowBeneath(session.driverPid);
    expect(window).not.toBe("");

    await pointerClick(browser, window, '[data-nav="settings"]');
    await waitForText(browser, '[data-output="gym"]', (text) => text === "Gym-Speaker");
    expect(await checked(browser, "")).toBe(true);
    await pointerClick(browser, window, '[data-output="gym"]');
    await until(browser, () => checked(browser, "gym"), "the pointer never chose the gym");

    // Kept: a reload comes back with the same speaker (once the routine is stored, as a quit waits).
    await waitUntilStoredWhole(browser, 1);
    await reloadPage(browser);
    await pointerClick(browser, window, '[data-nav="settings"]');
    await until(browser, () => checked(browser, "gym"), "the choice was not kept");

    await pointerClick(browser, window, '[data-nav="player"]');
    await run("xdotool", ["windowfocus", window]);
    await run("xdotool", ["key", "--clearmodifiers", "Page_Down"]);
    await until(browser, () => isPlaying(browser), "Page Down never started the session");
    // The music and the countdown's beeps are two streams of the page's process.
    await until(
      browser,
      async () => (await sound.streamSinks()).length >= 2,
      "the music and the beeps are not both playing",
    );
    await until(
      browser,
      () => everyStreamOn(sound, "gym"),
      "the music is not on the gym's speaker",
    );
    expect(await textOf(browser, "[data-output-lost]")).toBeNull();

    // Pulled out: the server falls back on the laptop, the music plays on, the screens say so.
    await sound.removeSpeaker(await speakerModule(sound, "gym"));
    await until(browser, () => everyStreamOn(sound, "laptop"), "the music never fell back");
    await waitForText(
      browser,
      "[data-output-lost]",
      (text) => text === '"Gym-Speaker" is not connected: playing on "Laptop-Speakers"',
    );
    expect(await isPlaying(browser)).toBe(true);

    // Plugged in again: the music goes back, the word goes.
    await sound.addSpeaker("gym", "Gym-Speaker");
    await until(browser, () => everyStreamOn(sound, "gym"), "the music never came back");
    await until(
      browser,
      async () => (await textOf(browser, "[data-output-lost]")) === null,
      "the notice stayed",
    );
    expect(await isPlaying(browser)).toBe(true);
  });
});
