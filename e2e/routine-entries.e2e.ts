// A routine's sheet never turns a slip of the keyboard into a setting: an emptied or mistyped
// field keeps the routine as it was, says what it accepts, and Save waits; typed through the X
// server into the real executable, and read back from the local database after a restart.
import { afterEach, expect, it } from "vitest";
import { newDataDir, startPlayer, type PlayerSession } from "./harness";
import { click, queueAsPlaylist, storedQueueFields, textOf } from "./fixtures/page";
import { saveShot } from "./fixtures/screenshot";
import { fieldProblems, fieldTexts, openSheet, typeIntoField } from "./fixtures/routine-sheet";
import { wavFile } from "./fixtures/wav";
import { resizeInner } from "./fixtures/window";

type Browser = WebdriverIO.Browser;

let session: PlayerSession | null = null;

afterEach(async () => {
  await session?.stop();
  session = null;
});

const ROUTINE_FIELDS = ["startSeconds", "endSeconds", "tempoPercent", "gainOffsetDb"];
const KEPT = { startSeconds: 5, endSeconds: 30, tempoPercent: 10, gainOffsetDb: 3 };

const storedRoutine = async (browser: Browser) =>
  (await storedQueueFields<Record<string, unknown>>(browser, ROUTINE_FIELDS))[0];

const sheetOpen = (browser: Browser) =>
  browser.execute(() => document.querySelector('[data-dialog="routine-sheet"]') !== null);

it("an emptied end, letters in tempo and NaN in gain are refused; the saved 5-30 s routine survives a restart", async () => {
  const dataDir = newDataDir();
  session = await startPlayer({ dataDir });
  let { browser } = session;
  await resizeInner(browser, 1280, 800);
  await queueAsPlaylist(browser, [wavFile("Floor.wav", 40)]);

  await openSheet(browser, "Floor");
  for (const [field, text] of [
    ["startSeconds", "5"],
    ["endSeconds", "30"],
    ["tempoPercent", "10"],
    ["gainOffsetDb", "3"],
  ]) {
    await typeIntoField(session!, field!, text!);
  }
  expect(await textOf(browser, '[data-text="routine-trim"]')).toBe("0:05.0 – 0:30.0");
  await click(browser, "[data-routine-save]");
  await browser.waitUntil(async () => (await storedRoutine(browser))?.startSeconds === 5, {
    timeout: 5000,
    timeoutMsg: "the routine was never stored",
  });
  expect(await storedRoutine(browser)).toEqual(KEPT);

  await openSheet(browser, "Floor");
  await typeIntoField(session!, "endSeconds", "");
  await typeIntoField(session!, "tempoPercent", "abc");
  await typeIntoField(session!, "gainOffsetDb", "NaN");
  // The routine itself has not moved.
  expect(await textOf(browser, '[data-text="routine-trim"]')).toBe("0:05.0 – 0:30.0");
  const problems = await fieldProblems(browser);
  console.log("refused entries:", problems);
  expect(Object.keys(problems).sort()).toEqual(["endSeconds", "gainOffsetDb", "tempoPercent"]);
  expect(problems.endSeconds).toMatch(/^End: /);
  expect(problems.tempoPercent).toMatch(/^Tempo: /);
  expect(problems.gainOffsetDb).toMatch(/^Gain: /);
  await saveShot(browser, "routine-refused");
  // The coach's text stays in view.
  expect(await fieldTexts(browser)).toMatchObject({
    endSeconds: "",
    tempoPercent: "abc",
    gainOffsetDb: "NaN",
  });

  await click(browser, "[data-routine-save]");
  expect(await sheetOpen(browser)).toBe(true);
  expect(await storedRoutine(browser)).toEqual(KEPT);

  await session.stop();
  session = await startPlayer({ dataDir });
  browser = session.browser;
  await resizeInner(browser, 1280, 800);
  await browser.waitUntil(
    () => browser.execute(() => document.querySelectorAll("[data-queue-row]").length === 1),
    { timeout: 15000, timeoutMsg: "the queue never came back" },
  );
  expect(await storedRoutine(browser)).toEqual(KEPT);
  await openSheet(browser, "Floor");
  // Start and end read as m:ss, as the coach types them.
  expect(await fieldTexts(browser)).toMatchObject({
    startSeconds: "0:05",
    endSeconds: "0:30",
    tempoPercent: "10",
    gainOffsetDb: "3",
  });
});
