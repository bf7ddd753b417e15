// Every routine of a session is taken by the element when its countdown ends: the coach's own page,
// tracks picked through its picker and played from the copies it keeps, once on a quiet machine
// and once beside busy work. No start may be refused, no load may fail, none may come late.
// Runs alone: it times starts on a quiet machine and loads it with busy loops of its own.
import { describe, expect, it } from "vitest";
import { loadMachine, type BusyMachine } from "./fixtures/busy-machine";
import { click, isPlaying, queueAsPlaylist, waitForCount } from "./fixtures/page";
import { playersOfThisFile } from "./fixtures/players";
import { keepSettings, reloadPage } from "./fixtures/settings";
import { startFigures, watchStarts } from "./fixtures/start-watch";
import { waitUntilStoredWhole } from "./fixtures/store";
import { wavFile } from "./fixtures/wav";

const { openPlayer } = playersOfThisFile();

const GAP_SECONDS = 5;
const ROUNDS = 4;
const TRACKS = 3;
const TRACK_SECONDS = 3;
/** A start taken this long after its countdown's end is late. */
const LATE_AFTER_MS = 50;

describe("routines on time", () => {
  it.each([
    { machine: "quiet", spinners: 0 },
    { machine: "loaded", spinners: 2 },
  ])(
    "on a $machine machine, every start after a countdown is taken on time, none refused",
    { timeout: 300_000 },
    async ({ spinners }) => {
      const { browser } = await openPlayer(1280, 800);
      await keepSettings(browser, {
        countdownSeconds: 0,
        gapSeconds: GAP_SECONDS,
        playlistRepeats: ROUNDS,
      });
      const tones = Array.from({ length: TRACKS }, (_, i) =>
        wavFile(`Routine ${i + 1}.wav`, TRACK_SECONDS, 330 + 110 * i),
      );
      await queueAsPlaylist(browser, tones);
      // Back after a restart of the page: the session plays the copies the player keeps. The coach
      // presses Play once the queue is back; before that the button is off. The restart comes once
      // the audio is stored, as a quit would wait for it.
      await waitUntilStoredWhole(browser, TRACKS);
      await reloadPage(browser);
      const reloadedAt = Date.now();
      await waitForCount(browser, "[data-queue-row]", TRACKS, "the queue never came back");
      console.log(`queue back ${Date.now() - reloadedAt} ms after the page`);
      await watchStarts(browser, GAP_SECONDS);

      let busy: BusyMachine | null = null;
      try {
        busy = loadMachine(spinners);
        await click(browser, "[data-main-button]");
        await browser.waitUntil(() => isPlaying(browser), {
          timeout: 10000,
          interval: 50,
          timeoutMsg: "the session never started",
        });
        const plays = TRACKS * ROUNDS;
        await browser
          .waitUntil(async () => (await startFigures(browser)).ended >= plays, {
            timeout: plays * (TRACK_SECONDS + GAP_SECONDS) * 1000 + 60_000,
            interval: 1000,
            timeoutMsg: "the session never reached its last end",
          })
          .catch(async (error: unknown) => {
            console.log("stalled at:", JSON.stringify(await startFigures(browser)));
            // What the coach would see: whether the queue came back and what the page says.
            const page = await browser.execute(() => ({
              queueRows: document.querySelectorAll("[data-queue-row]").length,
              mainButton: document.querySelector("[data-main-button]")?.textContent ?? null,
              storage: document.querySelector("[data-storage-progress]")?.textContent ?? null,
              notice: document.querySelector("[data-storage-notice]")?.textContent ?? null,
              clock: document.querySelector('[data-text="big-clock"]')?.textContent ?? null,
            }));
            console.log("page at the stall:", JSON.stringify(page));
            throw error;
          });
      } finally {
        await busy?.stop();
      }

      const figures = await startFigures(browser);
      const late = figures.takenAfterGapMs.filter((ms) => ms > LATE_AFTER_MS);
      console.log("starts:", JSON.stringify({ ...figures, late: late.length }));
      expect(figures.takenAfterGapMs).toHaveLength(TRACKS * ROUNDS - 1);
      expect({ refused: figures.refused, loadErrors: figures.loadErrors, late }).toEqual({
        refused: [],
        loadErrors: [],
        late: [],
      });
    },
  );
});
