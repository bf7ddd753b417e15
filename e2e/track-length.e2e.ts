// Every routine lists its real length as soon as it is imported, whatever its format: the audio
// element's own answer comes from the file's first pages, and for an OGG it can be a fraction.
import { afterEach, describe, expect, it } from "vitest";
import { startPlayer, type PlayerSession } from "./harness";
import { queueAsPlaylist, textOf, textsOf } from "./fixtures/page";
import { fieldProblems, fieldTexts, openSheet, typeIntoField } from "./fixtures/routine-sheet";
import { resizeInner } from "./fixtures/window";
import type { PageFile } from "./fixtures/wav";
import { cut, m4aTone, soxTone } from "../pages/testing/made-audio-files";

let session: PlayerSession | null = null;

afterEach(async () => {
  await session?.stop();
  session = null;
});

const pageFile = (name: string, type: string, bytes: Buffer): PageFile => ({
  name,
  type,
  base64: bytes.toString("base64"),
});

/** The tone the element listed as 0:06: 30 s of 660 Hz, stereo at 44.1 kHz. */
const oggRoutine = () =>
  pageFile("r3.ogg", "audio/ogg", soxTone("ogg", 30, ["-r", "44100", "-c", "2"]));

const MONO_22K = ["-r", "22050", "-c", "1"];

describe("an imported routine's length", () => {
  it("reads 0:30 for 30 s tones in OGG, WAV, FLAC, MP3 and M4A", async () => {
    session = await startPlayer();
    const { browser } = session;
    await resizeInner(browser, 1280, 800);
    const files = [
      oggRoutine(),
      pageFile("r4.wav", "audio/wav", soxTone("wav", 30, [...MONO_22K, "-b", "16"])),
      pageFile("r5.flac", "audio/flac", soxTone("flac", 30, MONO_22K)),
      pageFile("r6.mp3", "audio/mpeg", soxTone("mp3", 30, ["-r", "44100", "-c", "2"])),
      pageFile("r7.m4a", "audio/mp4", m4aTone(30)),
    ];
    await queueAsPlaylist(browser, files);
    const rows = await browser.execute(() =>
      [...document.querySelectorAll("[data-queue-row]")].map((row) => [
        row.querySelector(".queue-title")?.textContent,
        row.querySelector(".queue-duration-value")?.textContent,
      ]),
    );
    expect(rows).toEqual([
      ["r3", "0:30"],
      ["r4", "0:30"],
      ["r5", "0:30"],
      ["r6", "0:30"],
      ["r7", "0:30"],
    ]);
  });

  it("lets the routine sheet trim the OGG to 20-28 s", async () => {
    session = await startPlayer();
    const { browser } = session;
    await resizeInner(browser, 1280, 800);
    await queueAsPlaylist(browser, [oggRoutine()]);
    expect(await textsOf(browser, "[data-queue-row] .queue-duration-value")).toEqual(["0:30"]);
    await openSheet(browser, "r3");
    await typeIntoField(session!, "startSeconds", "20");
    await typeIntoField(session!, "endSeconds", "28");
    expect(await fieldTexts(browser)).toMatchObject({ startSeconds: "0:20", endSeconds: "0:28" });
    // Neither value is refused as past the routine's end.
    expect(Object.values(await fieldProblems(browser)).filter((problem) => problem !== "")).toEqual(
      [],
    );
    expect(await textOf(browser, '[data-text="routine-trim"]')).toBe("0:20.0 – 0:28.0");
  });

  it("of a FLAC cut after its first quarter is what it still holds, not what its header says", async () => {
    session = await startPlayer();
    const { browser } = session;
    await resizeInner(browser, 1280, 800);
    const whole = soxTone("flac", 40, MONO_22K);
    await queueAsPlaylist(browser, [pageFile("cut.flac", "audio/flac", cut(whole, 0.25))]);
    const [listed] = await textsOf(browser, "[data-queue-row] .queue-duration-value");
    // The cut falls inside a frame, which no decoder plays: 0:09 or 0:10, never 0:40.
    expect(["0:09", "0:10"]).toContain(listed);
  });
});
