// Each routine's own start, end and tempo, kept across a restart, and the panic stop: played
// through the real executable and read from the page's audio element.
import { afterEach, describe, expect, it } from "vitest";
import { inPage, newDataDir, startPlayer, type PlayerSession } from "./harness";
import { run } from "./desktop";
import { click, queueAsPlaylist, textOf, waitForText, storedQueueFields } from "./fixtures/page";
import { openSheet } from "./fixtures/routine-sheet";
import { waitUntilStoredWhole } from "./fixtures/store";
import { wavFile } from "./fixtures/wav";
import { resizeInner } from "./fixtures/window";

type Browser = WebdriverIO.Browser;

let session: PlayerSession | null = null;

afterEach(async () => {
  await session?.stop();
  session = null;
});

/** Types values into the sheet's fields, each as the coach leaves the field. */
async function typeSettings(browser: Browser, values: Record<string, number>): Promise<void> {
  for (const [name, value] of Object.entries(values)) {
    await browser.execute(
      (field: string, text: string) => {
        const input = document.querySelector<HTMLInputElement>(`[data-routine-field="${field}"]`);
        if (!input) throw new Error(`no field ${field}`);
        input.value = text;
        input.dispatchEvent(new Event("change", { bubbles: true }));
      },
      name,
      String(value),
    );
  }
}

/** Each field's value in seconds, percent or dB; start and end read as m:ss. */
const fieldValues = (browser: Browser) =>
  browser.execute(() =>
    Object.fromEntries(
      [...document.querySelectorAll<HTMLInputElement>("[data-routine-field]")].map((input) => {
        const [minutes, seconds] = input.value.split(":");
        const value =
          seconds === undefined ? Number(minutes) : Number(minutes) * 60 + Number(seconds);
        return [input.dataset.routineField, value];
      }),
    ),
  );

/** The queue's records as the local database holds them. */
const storedRoutines = (browser: Browser) =>
  storedQueueFields<Record<string, unknown>>(browser, [
    "title",
    "startSeconds",
    "endSeconds",
    "tempoPercent",
  ]);

interface Watch {
  startAt?: number;
  /** The element's rate and pitch setting while the first play was heard. */
  rate?: number;
  pitch?: boolean;
  gapAt?: number;
  pausedAtGap?: boolean;
  /** The element holds another file once the countdown shows: the next routine, loaded early. */
  nextLoadedInGap?: boolean;
}

/**
 * Catches the page's audio element as it is first asked to play, and notes from inside the page
 * where its first play starts, where it is stopped (before the gap loads the next routine into
 * the element) and whether the music is paused once the countdown shows.
 */
async function watchPlay(browser: Browser): Promise<void> {
  await browser.execute(() => {
    const page = window as unknown as { __audio?: HTMLMediaElement; __watch: Watch };
    const watch: Watch = {};
    page.__watch = watch;
    const play = HTMLMediaElement.prototype.play;
    const pause = HTMLMediaElement.prototype.pause;
    let stoppedAt: number | undefined;
    HTMLMediaElement.prototype.pause = function (this: HTMLMediaElement) {
      if (this === page.__audio && watch.startAt !== undefined) stoppedAt ??= this.currentTime;
      return pause.call(this);
    };
    HTMLMediaElement.prototype.play = function (this: HTMLMediaElement) {
      if (page.__audio !== this) {
        page.__audio = this;
        const audio = this;
        let firstSource = "";
        audio.addEventListener("playing", () => {
          if (watch.startAt !== undefined) return;
          firstSource = audio.src;
          watch.startAt = audio.currentTime;
          watch.rate = audio.playbackRate;
          watch.pitch = audio.preservesPitch;
        });
        setInterval(() => {
          if (watch.startAt === undefined || watch.gapAt !== undefined) return;
          if (document.querySelector(".big-clock.is-countdown")) {
            watch.gapAt = stoppedAt ?? audio.currentTime;
            watch.pausedAtGap = audio.paused;
            watch.nextLoadedInGap = audio.src !== "" && audio.src !== firstSource;
          }
        }, 10);
      }
      return play.call(this);
    };
  });
}

/** The page's audio element, once caught by `watchPlay`. */
const AUDIO = "(window.__audio)";

const watched = (browser: Browser) =>
  browser.execute(() => (window as unknown as { __watch: Watch }).__watch);

describe("a routine's own start, end and tempo", () => {
  it("a 10 s tone trimmed to 2-5 s starts at 2 s, the gap begins at 5 s, and the trim comes back after a restart", async () => {
    const dataDir = newDataDir();
    session = await startPlayer({ dataDir });
    let { browser } = session;
    await resizeInner(browser, 1280, 800);
    // Named so the trimmed routine comes first in the list.
    await queueAsPlaylist(browser, [wavFile("1 Trim.wav", 10), wavFile("2 After.wav", 4)]);

    await openSheet(browser, "1 Trim");
    await typeSettings(browser, { startSeconds: 2, endSeconds: 5, tempoPercent: 10 });
    expect(await textOf(browser, '[data-text="routine-trim"]')).toBe("0:02.0 – 0:05.0");
    await click(browser, "[data-routine-save]");
    await browser.waitUntil(
      async () => (await storedRoutines(browser)).some((r) => r.startSeconds === 2),
      { timeout: 5000, timeoutMsg: "the trim was never stored" },
    );

    await watchPlay(browser);
    await click(browser, "[data-main-button]");
    await browser.waitUntil(async () => (await watched(browser)).gapAt !== undefined, {
      timeout: 20000,
      interval: 100,
      timeoutMsg: "the gap never began",
    });
    const play = await watched(browser);
    console.log("trimmed 2-5 s: started at", play.startAt, "gap at", play.gapAt);
    expect(play.startAt).toBeGreaterThanOrEqual(1.95);
    expect(play.startAt).toBeLessThan(2.3);
    expect(play.gapAt).toBeGreaterThanOrEqual(4.95);
    expect(play.gapAt).toBeLessThan(5.3);
    expect(play.pausedAtGap).toBe(true);
    expect(play.nextLoadedInGap).toBe(true);
    // The tempo reached the element, with the pitch kept.
    expect(play.rate).toBeCloseTo(1.1, 6);
    expect(play.pitch).toBe(true);

    await session.stop();
    session = await startPlayer({ dataDir });
    browser = session.browser;
    await resizeInner(browser, 1280, 800);
    await browser.waitUntil(
      () => browser.execute(() => document.querySelectorAll("[data-queue-row]").length === 2),
      { timeout: 15000, timeoutMsg: "the queue never came back" },
    );
    await openSheet(browser, "1 Trim");
    expect(await fieldValues(browser)).toMatchObject({
      startSeconds: 2,
      endSeconds: 5,
      tempoPercent: 10,
    });
  });

  it("at +10 % the element plays faster with the pitch kept: the tone's frequency stays", async () => {
    session = await startPlayer();
    const { browser } = session;
    await resizeInner(browser, 1280, 800);
    await queueAsPlaylist(browser, [wavFile("Tone.wav", 12, 1000)]);
    await openSheet(browser, "Tone");
    await typeSettings(browser, { tempoPercent: 10 });
    await click(browser, "[data-routine-save]");
    await waitForText(browser, "[data-tempo-badge]", (text) => text === "Tempo 110%");
    await watchPlay(browser);
    await click(browser, "[data-main-button]");
    await browser.waitUntil(
      () =>
        browser.execute(
          () => (window as unknown as { __watch: Watch }).__watch.startAt !== undefined,
        ),
      { timeout: 15000, timeoutMsg: "the tone never played" },
    );

    // The element's sound, caught after it: its loudest frequency.
    const measured = await inPage<{ rate: number; pitch: boolean; peakHz: number; state: string }>(
      browser,
      `const audio = ${AUDIO};
       const context = new AudioContext();
       const source = context.createMediaElementSource(audio);
       const analyser = context.createAnalyser();
       analyser.fftSize = 16384;
       source.connect(analyser).connect(context.destination);
       await context.resume();
       await new Promise((ok) => setTimeout(ok, 3000));
       const bins = new Float32Array(analyser.frequencyBinCount);
       analyser.getFloatFrequencyData(bins);
       let best = 0;
       for (let i = 1; i < bins.length; i++) if (bins[i] > bins[best]) best = i;
       return { rate: audio.playbackRate, pitch: audio.preservesPitch,
         peakHz: best * context.sampleRate / analyser.fftSize, state: context.state };`,
    );
    console.log("tempo +10 %: element rate, pitch kept, loudest frequency", measured);
    expect(measured.rate).toBeCloseTo(1.1, 6);
    expect(measured.pitch).toBe(true);
    expect(measured.state).toBe("running");
    // 1000 Hz kept; without the pitch kept it would read 1100 Hz.
    expect(measured.peakHz).toBeGreaterThan(980);
    expect(measured.peakHz).toBeLessThan(1020);
  });
});

describe("the routine sheet", () => {
  it('a start dragged on the waveform is heard from "Play from start point" before it is saved', async () => {
    session = await startPlayer();
    const { browser } = session;
    await resizeInner(browser, 1280, 800);
    await queueAsPlaylist(browser, [wavFile("Drag.wav", 12)]);
    // Its record is in the store before the sheet opens, so what Cancel kept can be read there.
    await waitUntilStoredWhole(browser, 1);
    await openSheet(browser, "Drag");
    // The strip is the file's whole length: a quarter of it is 3 s in.
    await browser.execute(() => {
      const strip = document.querySelector<HTMLElement>("[data-routine-strip]")!;
      const box = strip.getBoundingClientRect();
      const at = (share: number) => ({
        clientX: box.left + box.width * share,
        clientY: box.top + box.height / 2,
        bubbles: true,
        pointerId: 1,
      });
      strip.dispatchEvent(new PointerEvent("pointerdown", at(0.1)));
      strip.dispatchEvent(new PointerEvent("pointermove", at(0.2)));
      strip.dispatchEvent(new PointerEvent("pointermove", at(0.25)));
      strip.dispatchEvent(new PointerEvent("pointerup", at(0.25)));
    });
    expect(await textOf(browser, '[data-text="routine-trim"]')).toBe("0:03.0 – 0:12.0");
    await watchPlay(browser);
    await click(browser, "[data-routine-preview]");
    await browser.waitUntil(async () => (await watched(browser)).startAt !== undefined, {
      timeout: 15000,
      timeoutMsg: "the preview never played",
    });
    expect((await watched(browser)).startAt).toBeGreaterThanOrEqual(2.95);
    expect((await watched(browser)).startAt).toBeLessThan(3.3);

    // Cancel: the preview stops and nothing was kept.
    await click(browser, '[data-dialog="routine-sheet"] .dialog-button.dismiss');
    expect(await inPage<boolean>(browser, `return ${AUDIO}.paused;`)).toBe(true);
    // A field the record lacks reads back as null through the driver.
    expect((await storedRoutines(browser))[0]!.startSeconds ?? null).toBeNull();
  });
});

describe("panic stop", () => {
  it("Escape during a playing session fades the music out and pauses it within about a second", async () => {
    session = await startPlayer();
    const { browser } = session;
    await resizeInner(browser, 1280, 800);
    await queueAsPlaylist(browser, [wavFile("Long.wav", 20)]);
    await watchPlay(browser);
    await click(browser, "[data-main-button]");
    await browser.waitUntil(
      () =>
        browser.execute(() => {
          const audio = (window as unknown as { __audio?: HTMLMediaElement }).__audio;
          return !!audio && !audio.paused && audio.currentTime > 0.5;
        }),
      { timeout: 20000, timeoutMsg: "the music never played" },
    );
    // The page notes when the key arrives, the volume as it falls, and when the music pauses.
    await browser.execute(() => {
      const audio = (window as unknown as { __audio: HTMLMediaElement }).__audio;
      const stop = { before: audio.volume, volumes: [] as number[], pressedAt: 0, pausedAt: 0 };
      (window as unknown as { __stop: typeof stop }).__stop = stop;
      window.addEventListener("keydown", (event) => {
        if (event.key === "Escape" && !stop.pressedAt) stop.pressedAt = performance.now();
      });
      audio.addEventListener("pause", () => (stop.pausedAt ||= performance.now()));
      setInterval(() => {
        if (stop.pressedAt && !stop.pausedAt) stop.volumes.push(audio.volume);
      }, 50);
    });
    // The key as a keyboard gives it, through the X server to the player's window.
    const playerWindow = (
      await run("xdotool", ["search", "--onlyvisible", "--name", "^RIVO Player$"])
    ).split("\n")[0]!;
    expect(playerWindow).not.toBe("");
    await run("xdotool", ["windowfocus", playerWindow]);
    await run("xdotool", ["key", "--clearmodifiers", "Escape"]);
    const stop = { before: 0, volumes: [] as number[], pressedAt: 0, pausedAt: 0 };
    await browser.waitUntil(
      async () => {
        Object.assign(
          stop,
          await browser.execute(() => (window as unknown as { __stop: typeof stop }).__stop),
        );
        return stop.pausedAt > 0;
      },
      { timeout: 10000, interval: 100, timeoutMsg: "Escape never paused the music" },
    );
    const result = {
      ms: stop.pausedAt - stop.pressedAt,
      volumes: stop.volumes,
      before: stop.before,
    };
    console.log("Escape: paused after", Math.round(result.ms), "ms; volumes", result.volumes);
    // Not cut: the pause waits for the one-second fade; and not left running either.
    expect(result.ms).toBeGreaterThan(800);
    expect(result.ms).toBeLessThan(3000);
    // It fell, and was near silence just before the pause.
    const heard = result.volumes.filter((v) => v > 0);
    expect(Math.min(...result.volumes)).toBeLessThan(result.before * 0.1);
    expect(heard[0]).toBeGreaterThan(result.volumes[result.volumes.length - 2]!);
    // Paused, not ended: the session waits for the coach's start.
    await waitForText(browser, "[data-main-button]", () => true);
    expect(
      await browser.execute(() =>
        document.querySelector("[data-main-button]")?.getAttribute("aria-label"),
      ),
    ).toBe("Play");
    expect(await inPage<number>(browser, `return ${AUDIO}.volume;`)).toBeCloseTo(result.before, 6);
  });

  it("a double tap on the start button starts the session and does not ask to pause it", async () => {
    session = await startPlayer();
    const { browser } = session;
    await resizeInner(browser, 1280, 800);
    // No countdown before the routine: the first tap starts the music at once.
    await click(browser, '[data-nav="settings"]');
    for (let step = 0; step < 3; step++) {
      await click(browser, ".settings-page [aria-label='Countdown Before Routine down']");
    }
    await queueAsPlaylist(browser, [wavFile("Tap.wav", 20)]);
    await watchPlay(browser);
    // The second tap lands the moment the start has taken hold (the element reports its play),
    // when a tap would otherwise be a pause: on a busy machine a timer could land it too late.
    await browser.execute(() => {
      const page = window as unknown as { __tapGapMs?: number };
      const button = document.querySelector<HTMLElement>("[data-main-button]")!;
      const first = performance.now();
      const play = HTMLMediaElement.prototype.play;
      HTMLMediaElement.prototype.play = function (this: HTMLMediaElement) {
        HTMLMediaElement.prototype.play = play;
        this.addEventListener(
          "play",
          () => {
            page.__tapGapMs = performance.now() - first;
            button.click();
          },
          { once: true },
        );
        return play.call(this);
      };
      button.click();
    });
    await browser.waitUntil(
      () => inPage<boolean>(browser, `return !!${AUDIO} && ${AUDIO}.currentTime > 1;`),
      { timeout: 15000, timeoutMsg: "the music never played" },
    );
    const tapGapMs = await browser.execute(
      () => (window as unknown as { __tapGapMs?: number }).__tapGapMs ?? Infinity,
    );
    expect(tapGapMs, "the two taps were a double tap").toBeLessThan(300);
    const after = await browser.execute(() => ({
      dialogs: document.querySelectorAll(".dialog-layer [data-dialog]").length,
      paused: (window as unknown as { __audio: HTMLMediaElement }).__audio.paused,
      label: document.querySelector("[data-main-button]")?.getAttribute("aria-label"),
    }));
    expect(after.dialogs).toBe(0);
    expect(after.paused).toBe(false);
    expect(after.label).toBe("Pause");
  });
});
