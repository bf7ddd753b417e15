// A routine's settings in sight in the real executable: start and end typed as m:ss (or plain
// seconds), a clear message for a time the sheet cannot take, badges on its queue and playlist
// rows for the trim, tempo and gain, and "Reset" back to the routine as it comes.
import { describe, expect, it } from "vitest";
import { playersOfThisFile, shot } from "./fixtures/players";
import { click, queueAsPlaylist, textOf } from "./fixtures/page";
import { fieldProblems, fieldTexts, openSheet, typeIntoField } from "./fixtures/routine-sheet";
import { wavFile } from "./fixtures/wav";
import { resizeInner } from "./fixtures/window";

type Browser = WebdriverIO.Browser;

const { openPlayer } = playersOfThisFile();

/** Each badge of the rows matching `rows`, as "text|label". */
function badges(browser: Browser, rows: string) {
  return browser.execute((selector: string) => {
    return [...document.querySelectorAll(`${selector} [data-routine-badge]`)].map((badge) => {
      const label = badge.querySelector(".visually-hidden")?.textContent ?? "";
      const shown = (badge.textContent ?? "").replace(label, "");
      return `${shown}|${label}`;
    });
  }, rows);
}

/** The texts of one queue row that read as a length (m:ss). */
function lengthsInRow(browser: Browser, title: string) {
  return browser.execute((name: string) => {
    const row = [...document.querySelectorAll("[data-queue-row]")].find(
      (r) => r.querySelector(".queue-title")?.textContent === name,
    );
    const texts = [...(row?.querySelectorAll(".queue-status, .queue-duration-value") ?? [])];
    return texts.map((t) => t.textContent ?? "").filter((t) => /^\d+:\d\d$/.test(t));
  }, title);
}

const FLOOR_BADGES = [
  "0:05–1:14|Trimmed: plays from 0:05 to 1:14",
  "110%|Tempo 110%",
  "+3 dB|Gain +3 dB",
];

describe("routine settings in sight", () => {
  it("types start and end as m:ss, shows badges on the rows, and resets", async () => {
    const session = await openPlayer(1280, 800);
    const { browser } = session;
    await queueAsPlaylist(browser, [wavFile("Floor.wav", 90), wavFile("Beam.wav", 4, 660)]);
    expect(await badges(browser, "[data-queue-row]")).toEqual([]);

    await openSheet(browser, "Floor");
    expect(await fieldTexts(browser)).toMatchObject({ startSeconds: "0:00", endSeconds: "1:30" });
    await typeIntoField(session, "startSeconds", "0:05");
    // Plain seconds are still taken, and shown as m:ss.
    await typeIntoField(session, "endSeconds", "74");
    expect(await fieldTexts(browser)).toMatchObject({ startSeconds: "0:05", endSeconds: "1:14" });
    await typeIntoField(session, "endSeconds", "1:75");
    expect((await fieldProblems(browser)).endSeconds).toBe(
      "End: a time within the track, up to 1:30.0",
    );
    await typeIntoField(session, "endSeconds", "1:14");
    await typeIntoField(session, "tempoPercent", "10");
    await typeIntoField(session, "gainOffsetDb", "3");
    expect(await fieldProblems(browser)).toEqual({});
    await shot(browser, "routine-sheet-mss");
    await click(browser, "[data-routine-save]");

    // The queue row: one badge per setting, said in words too, and one length (69 s at 110 %).
    expect(await badges(browser, "[data-queue-row]")).toEqual(FLOOR_BADGES);
    expect(await lengthsInRow(browser, "Floor")).toEqual(["1:02"]);
    expect(await lengthsInRow(browser, "Beam")).toEqual(["0:04"]);
    await shot(browser, "queue-badges-wide");

    // The playlist's rows show the same routine the same way.
    await click(browser, '[data-nav="playlists"]');
    expect(await badges(browser, "[data-playlist-card] .card-tracks li")).toEqual(FLOOR_BADGES);
    await click(browser, "[data-playlist-edit]");
    expect(await badges(browser, "[data-edit-row]")).toEqual(FLOOR_BADGES);

    // The compact queue too.
    await resizeInner(browser, 800, 600);
    await click(browser, '[data-tab="nowplaying"]');
    expect(await badges(browser, "[data-up-next-row]")).toEqual(FLOOR_BADGES);
    await resizeInner(browser, 1280, 800);
    await click(browser, '[data-nav="player"]');

    // Reset: the routine as it comes, kept once saved; the badges go.
    await openSheet(browser, "Floor");
    await click(browser, "[data-routine-reset]");
    expect(await fieldTexts(browser)).toEqual({
      startSeconds: "0:00",
      endSeconds: "1:30",
      fadeOutSeconds: "0",
      tempoPercent: "0",
      gainOffsetDb: "0",
    });
    expect(await badges(browser, "[data-queue-row]")).toEqual(FLOOR_BADGES);
    await click(browser, "[data-routine-save]");
    expect(await badges(browser, "[data-queue-row]")).toEqual([]);
    expect(await lengthsInRow(browser, "Floor")).toEqual(["1:30"]);
    expect(await textOf(browser, '[data-dialog="routine-sheet"]')).toBeNull();
  });
});
