// The gap as the gymnast hears it: a session of two short routines with a 5 s gap, started by the
// coach's key, plays into a null sink of a PulseAudio server of the test's own, whose monitor is
// recorded. The next routine must sound when its countdown ends, not a gap later (the sound
// server counted the wait of a routine made ready during its gap as latency).
import { afterEach, describe, expect, it } from "vitest";
import { soundStretches } from "../bench/speaker/onsets";
import { queueAsPlaylist, textOf } from "./fixtures/page";
import { handOf } from "./fixtures/pointer";
import { recordSpeaker, type Recording } from "./fixtures/recorder";
import { startsAtOnce } from "./fixtures/settings";
import { startSoundServer, type SoundServer } from "./fixtures/sound-server";
import { wavFile } from "./fixtures/wav";
import { resizeInner } from "./fixtures/window";
import { startPlayer, type PlayerSession } from "./harness";

const RATE = 48000;

let session: PlayerSession | null = null;
let server: SoundServer | null = null;
let recorder: Recording | null = null;

afterEach(async () => {
  recorder?.stop();
  recorder = null;
  await session?.stop();
  session = null;
  server?.stop();
  server = null;
});

const CASES = [
  { what: "the next routine", files: ["A tone.wav", "B tone.wav"], backToBack: false },
  { what: "a routine's second play back to back", files: ["A tone.wav"], backToBack: true },
];

describe("a gap at the speaker", () => {
  it.each(CASES)("$what sounds when the countdown its beeps mark ends", async (play) => {
    const sound = await startSoundServer([{ name: "gym", description: "Gym-Speaker" }]);
    server = sound;
    session = await startPlayer({ env: { PULSE_SERVER: sound.address } });
    const { browser } = session;
    await startsAtOnce(browser);
    await resizeInner(browser, 1280, 800);
    await queueAsPlaylist(
      browser,
      play.files.map((name, i) => wavFile(name, 2, 440 + i * 220)),
    );
    const hand = await handOf(session);
    if (play.backToBack) {
      await hand.click('[data-bar-group="b2b"] [role=switch]');
      await browser.waitUntil(
        () =>
          browser.execute(
            () =>
              document.querySelector('[data-bar-group="b2b"] [role=switch]')?.ariaChecked ===
              "true",
          ),
        { timeout: 5000, interval: 50, timeoutMsg: "back to back never switched on" },
      );
    }
    await hand.click('[data-stepper=Gap] [aria-label="Gap down"]');
    await browser.waitUntil(
      async () => (await textOf(browser, "[data-stepper=Gap]"))?.includes("5") ?? false,
      { timeout: 5000, interval: 50, timeoutMsg: "the gap never became 5 s" },
    );

    recorder = recordSpeaker(sound, "gym", RATE);
    const recording = () => recorder!.samples();
    await hand.key("Next");
    // Both tones and the three beeps, heard.
    let stretches = soundStretches(recording(), RATE);
    await browser.waitUntil(
      async () => {
        stretches = soundStretches(recording(), RATE);
        // The second tone heard whole: a second of silence after it.
        const last = stretches[4];
        return !!last && recording().length / RATE - last.end > 1;
      },
      {
        timeout: 40000,
        interval: 200,
        timeoutMsg: `heard only ${stretches.length} of 5 sounds: ${JSON.stringify(stretches)}`,
      },
    );
    const [first, , , lastBeep, second] = stretches;
    const heardGap = second!.start - first!.end;
    const afterLastBeep = second!.start - lastBeep!.start;
    console.log(
      `heard: gap ${heardGap.toFixed(3)} s, second tone ${afterLastBeep.toFixed(3)} s after the last beep`,
    );
    // The last beep sounds on 1, a second before the countdown's end.
    expect(Math.abs(afterLastBeep - 1)).toBeLessThan(0.15);
    expect(Math.abs(heardGap - 5)).toBeLessThan(0.25);
    expect(second!.end - second!.start).toBeGreaterThan(1.8);
  });
});
