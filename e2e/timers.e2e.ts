// A routine without music as the gymnast hears it: the coach adds the beam timer with the X
// pointer, sets two rounds and a 5 s gap, opens the Coach View and starts. The player's sound goes
// to a null sink of a PulseAudio server of the test's own, whose monitor is recorded: the warning
// must sound 10 s before the limit, the closing signal at 1:30, the gap's beeps after it and the
// second round the same; the Coach View shows the timer's clock and its call.
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { afterEach, describe, expect, it } from "vitest";
import { soundStretches, type Stretch } from "../bench/speaker/onsets";
import { textOf, waitForCount } from "./fixtures/page";
import { handOf } from "./fixtures/pointer";
import { recordSpeaker, type Recording } from "./fixtures/recorder";
import { startsAtOnce } from "./fixtures/settings";
import { startSoundServer, type SoundServer } from "./fixtures/sound-server";
import { resizeInner } from "./fixtures/window";
import { run } from "./desktop";
import { playersOfThisFile } from "./fixtures/players";
import { startPlayer, type PlayerSession } from "./harness";

const { openPlayer, stopNow } = playersOfThisFile();

const RATE = 48000;
const shotsDir = process.env.RIVO_SHOTS_DIR;

let session: PlayerSession | null = null;
let server: SoundServer | null = null;
let recording: Recording | null = null;

afterEach(async () => {
  recording?.stop();
  recording = null;
  await session?.stop();
  session = null;
  server?.stop();
  server = null;
});

type Browser = WebdriverIO.Browser;

async function stepTo(
  browser: Browser,
  hand: Awaited<ReturnType<typeof handOf>>,
  name: string,
  value: string,
) {
  const shown = async () => (await textOf(browser, `[data-stepper=${name}] .stepper-value`)) ?? "";
  for (let press = 0; press < 30 && (await shown()) !== value; press++) {
    const now = Number.parseInt(await shown(), 10);
    const way = now > Number.parseInt(value, 10) ? "down" : "up";
    const before = await shown();
    await hand.click(`[data-stepper=${name}] [aria-label="${name} ${way}"]`);
    await browser.waitUntil(async () => (await shown()) !== before, {
      timeout: 5000,
      interval: 50,
      timeoutMsg: `${name} did not move from ${before}`,
    });
  }
  expect(await shown()).toBe(value);
}

const lengthOf = (s: Stretch) => s.end - s.start;

describe("a beam timer in a two-round session", () => {
  it("sounds its warning 10 s before the limit, ends at 1:30 each round, and the Coach View shows its clock and call", async () => {
    const sound = await startSoundServer([{ name: "gym", description: "Gym-Speaker" }]);
    server = sound;
    session = await startPlayer({ env: { PULSE_SERVER: sound.address } });
    const { browser } = session;
    await startsAtOnce(browser);
    await resizeInner(browser, 1920, 1080);
    const hand = await handOf(session);

    await hand.click("[data-queue-add-timer]");
    await browser.waitUntil(
      () => browser.execute(() => !!document.querySelector('[data-dialog="add-timer"]')),
      { timeout: 5000, interval: 50, timeoutMsg: '"Add Timer" never opened' },
    );
    await hand.click('[data-timer-preset="beam"]');
    await waitForCount(browser, "[data-queue-row]", 1, "the timer never joined the queue");
    expect(await textOf(browser, "[data-queue-row] .queue-title")).toBe("Beam Routine");
    await stepTo(browser, hand, "Repeat", "2x");
    await stepTo(browser, hand, "Gap", "5 sec");

    await hand.key("F5");
    await browser.waitUntil(
      () => browser.execute(() => !!document.querySelector("[data-coach-view]")),
      { timeout: 5000, interval: 50, timeoutMsg: "F5 did not open the Coach View" },
    );
    // When the page saw the timer start and its gap begin, on its own clock.
    await browser.execute(() => {
      const marks: Record<string, number> = {};
      const look = () => {
        const playing = document.querySelector("[data-coach-main]")?.ariaLabel === "Pause";
        const gap = !!document.querySelector("[data-coach-cover]");
        if (playing && marks["start"] === undefined) marks["start"] = performance.now();
        if (gap && marks["gap"] === undefined) marks["gap"] = performance.now();
        if (document.querySelector("[data-text=coach-call]") && marks["call"] === undefined)
          marks["call"] = performance.now();
        requestAnimationFrame(look);
      };
      look();
      (window as unknown as { __marks: typeof marks }).__marks = marks;
    });
    recording = recordSpeaker(sound, "gym", RATE);
    await hand.click("[data-coach-main]");

    // The call, large on the Coach View, with the timer's clock.
    await browser.waitUntil(
      async () => (await textOf(browser, "[data-text=coach-call]")) === "10 s left",
      { timeout: 110_000, interval: 100, timeoutMsg: "the warning never showed" },
    );
    const shown = {
      title: await textOf(browser, "[data-text=coach-title]"),
      time: await textOf(browser, "[data-text=coach-time]"),
      left: await textOf(browser, "[data-text=coach-left]"),
      round: await textOf(browser, "[data-text=coach-round]"),
      callHeight: await browser.execute(
        () =>
          document.querySelector("[data-text=coach-call]")!.getBoundingClientRect().height /
          innerHeight,
      ),
    };
    console.log(`at the call: ${JSON.stringify(shown)}`);
    expect(shown.title).toBe("Beam Routine");
    expect(shown.time).toMatch(/^01:2[0-4]$/);
    expect(shown.left).toMatch(/^−00:(0[6-9]|10)$/);
    expect(shown.round).toBe("Round 1 of 2");
    expect(shown.callHeight).toBeGreaterThanOrEqual(0.075);
    if (shotsDir) {
      mkdirSync(shotsDir, { recursive: true });
      execFileSync("import", ["-window", "root", `${shotsDir}/coach-timer-1920x1080.png`]);
    }

    await browser.waitUntil(
      () => browser.execute(() => !!document.querySelector("[data-coach-complete]")),
      { timeout: 130_000, interval: 200, timeoutMsg: "the session never completed" },
    );
    // The last closing signal heard whole.
    await new Promise((done) => setTimeout(done, 1500));
    const marks = await browser.execute(
      () => (window as unknown as { __marks: Record<string, number> }).__marks,
    );
    const ranFor = (marks["gap"]! - marks["start"]!) / 1000;
    console.log(`the page saw the first round run ${ranFor.toFixed(3)} s`);
    // The page sees the start a frame or two late on a loaded machine; the recording is exact.
    expect(Math.abs(ranFor - 90)).toBeLessThan(1);

    const stretches = soundStretches(recording.samples(), RATE);
    console.log(
      `heard: ${JSON.stringify(stretches.map((s) => [s.start.toFixed(3), lengthOf(s).toFixed(3)]))}`,
    );
    // Two short tones of the call, the long closing signal, then the gap's three beeps.
    expect(stretches).toHaveLength(3 + 3 + 3);
    const [call1, call1b, close1, beep1, , beep3, call2, , close2] = stretches as Stretch[];
    expect(lengthOf(close1!)).toBeGreaterThan(0.4);
    expect(lengthOf(call1!)).toBeLessThan(0.3);
    expect(Math.abs(call1b!.start - call1!.start - 0.25)).toBeLessThan(0.05);
    const warningBefore = close1!.start - call1!.start;
    const secondWarning = close2!.start - call2!.start;
    const betweenEnds = close2!.start - close1!.start;
    console.log(
      `warning ${warningBefore.toFixed(3)} s and ${secondWarning.toFixed(3)} s before the limit; limits ${betweenEnds.toFixed(3)} s apart`,
    );
    expect(Math.abs(warningBefore - 10)).toBeLessThan(0.1);
    expect(Math.abs(secondWarning - 10)).toBeLessThan(0.1);
    // 1:30 of the second round after a 5 s gap.
    expect(Math.abs(betweenEnds - 95)).toBeLessThan(0.3);
    // The gap's beeps on 3, 2 and 1 of its 5 s.
    expect(Math.abs(beep1!.start - close1!.start - 2)).toBeLessThan(0.25);
    expect(Math.abs(call2!.start - beep3!.start - 81)).toBeLessThan(0.3);
  }, 300_000);
});

/** Clicks into a field with the X pointer, empties it and types `text` as a person does. */
async function typeInto(
  session: PlayerSession,
  hand: Awaited<ReturnType<typeof handOf>>,
  selector: string,
  text: string,
) {
  await hand.click(selector);
  await run("xdotool", ["key", "--clearmodifiers", "ctrl+a", "BackSpace"]);
  await run("xdotool", ["type", "--clearmodifiers", "--delay", "20", text]);
  // The keys reach the page a little after xdotool has sent them.
  await session.browser.waitUntil(
    () =>
      session.browser.execute(
        (sel: string, want: string) =>
          document.querySelector<HTMLInputElement>(sel)?.value === want,
        selector,
        text,
      ),
    { timeout: 5000, interval: 50, timeoutMsg: `${selector} never read "${text}"` },
  );
}

describe("the coach's own timer", () => {
  it('is typed into "Add Timer", kept across a restart, and still runs its length with its call', async () => {
    const first = await openPlayer(1280, 800);
    const hand = await handOf(first);
    await hand.click("[data-queue-add-timer]");
    await browser(first).waitUntil(
      () => browser(first).execute(() => !!document.querySelector('[data-dialog="add-timer"]')),
      { timeout: 5000, interval: 50, timeoutMsg: '"Add Timer" never opened' },
    );
    await typeInto(first, hand, "[data-timer-title]", "Vault run-up");
    await typeInto(first, hand, "[data-timer-length]", "0:06");
    await typeInto(first, hand, "[data-timer-calls]", "3");
    if (shotsDir) {
      mkdirSync(shotsDir, { recursive: true });
      execFileSync("import", ["-window", "root", `${shotsDir}/add-timer-1280x800.png`]);
    }
    await hand.click("[data-timer-add]");
    await waitForCount(browser(first), "[data-queue-row]", 1, "the timer never joined the queue");
    if (shotsDir)
      execFileSync("import", ["-window", "root", `${shotsDir}/queue-timer-1280x800.png`]);
    expect(await textOf(browser(first), "[data-queue-row] .queue-title")).toBe("Vault run-up");
    // Written through to the store before the player goes.
    await browser(first).waitUntil(
      () =>
        browser(first).execute(
          () =>
            new Promise<boolean>((done) => {
              const open = indexedDB.open("rivo-player-db");
              open.onsuccess = () => {
                const read = open.result
                  .transaction("currentQueue")
                  .objectStore("currentQueue")
                  .getAll();
                read.onsuccess = () => {
                  done(read.result.some((r: { timerSeconds?: number }) => r.timerSeconds === 6));
                  open.result.close();
                };
                read.onerror = () => done(false);
              };
              open.onerror = () => done(false);
            }),
        ),
      { timeout: 10000, interval: 100, timeoutMsg: "the timer never reached the stored queue" },
    );
    const dataDir = first.dataDir;
    await stopNow(first);

    const second = await openPlayer(1280, 800, dataDir);
    await waitForCount(browser(second), "[data-queue-row]", 1, "the stored timer never came back");
    expect(await textOf(browser(second), "[data-queue-row] .queue-title")).toBe("Vault run-up");
    expect(await textOf(browser(second), "[data-queue-row] .queue-duration-value")).toBe("0:06");
    const again = await handOf(second);
    await again.key("F5");
    await browser(second).waitUntil(
      () => browser(second).execute(() => !!document.querySelector("[data-coach-view]")),
      { timeout: 5000, interval: 50, timeoutMsg: "F5 did not open the Coach View" },
    );
    await again.click("[data-coach-main]");
    await browser(second).waitUntil(
      async () => (await textOf(browser(second), "[data-text=coach-call]")) === "3 s left",
      { timeout: 15000, interval: 50, timeoutMsg: "the call never showed" },
    );
    await browser(second).waitUntil(
      () => browser(second).execute(() => !!document.querySelector("[data-coach-complete]")),
      { timeout: 15000, interval: 100, timeoutMsg: "the timer never ended the session" },
    );
  });
});

const browser = (session: PlayerSession) => session.browser;
