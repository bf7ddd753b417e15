// A routine held to a meet's rules: picked in its sheet with the X pointer and keys, measured as
// it will play (its tempo, and from its first sound after the silence it opens with), and marked
// on its queue row.
import { afterEach, describe, expect, it } from "vitest";
import { startPlayer, type PlayerSession } from "./harness";
import { click, queueAsPlaylist, storedQueueFields } from "./fixtures/page";
import { handOf, type Hand } from "./fixtures/pointer";
import { saveShot } from "./fixtures/screenshot";
import { levelToneFile } from "./fixtures/wav";
import { resizeInner } from "./fixtures/window";

type Browser = WebdriverIO.Browser;

let session: PlayerSession | null = null;

afterEach(async () => {
  await session?.stop();
  session = null;
});

/** The shown text of every meet badge under `within`, by kind. */
const meetBadges = (browser: Browser, within: string) =>
  browser.execute(
    (scope: string) =>
      Object.fromEntries(
        [...document.querySelectorAll<HTMLElement>(`${scope} [data-meet-badge]`)].map((badge) => [
          badge.dataset.meetBadge,
          badge.querySelector("span[aria-hidden]")?.textContent ?? "",
        ]),
      ),
    within,
  );

async function waitForBadges(
  browser: Browser,
  within: string,
  wanted: Record<string, string>,
): Promise<void> {
  let last: Record<string, string> = {};
  await browser
    .waitUntil(
      async () => {
        last = await meetBadges(browser, within);
        return Object.entries(wanted).every(([kind, text]) => last[kind] === text);
      },
      { timeout: 20000, interval: 100 },
    )
    .catch(() => {
      throw new Error(
        `badges under ${within}: ${JSON.stringify(last)}, wanted ${JSON.stringify(wanted)}`,
      );
    });
}

/** Picks the `steps`th option after the current one of a select, through its popup. */
async function pickOption(browser: Browser, hand: Hand, select: string, value: string) {
  const steps = await browser.execute(
    (sel: string, wanted: string) => {
      const element = document.querySelector<HTMLSelectElement>(sel)!;
      return [...element.options].findIndex((o) => o.value === wanted) - element.selectedIndex;
    },
    select,
    value,
  );
  await hand.click(select);
  for (let i = 0; i < steps; i++) await hand.key("Down");
  await hand.key("Return");
  await browser.waitUntil(
    () =>
      browser
        .execute(
          (sel: string) => document.querySelector<HTMLSelectElement>(sel)?.value ?? "",
          select,
        )
        .then((now) => now === value),
    { timeout: 5000, timeoutMsg: `${select} never took ${value}` },
  );
}

describe("a routine held to a meet's rules", () => {
  it("at 110 % tempo it shows how far over the women's floor limit it runs, from its first sound", async () => {
    session = await startPlayer();
    const { browser } = session;
    await resizeInner(browser, 1280, 800);
    // 1:45 of music opening with 2.2 s of silence: 1:42.8 from its first sound.
    await queueAsPlaylist(browser, [
      levelToneFile("1 Floor.wav", 105, -20, 2.2),
      levelToneFile("2 Ribbon.wav", 84, -20),
    ]);
    const hand = await handOf(session);

    await hand.click("[data-queue-row]:nth-child(1) [data-routine-open]");
    await browser.waitUntil(
      () => browser.execute(() => document.querySelector("[data-routine-meet]") !== null),
      { timeout: 5000, timeoutMsg: "the routine sheet never opened" },
    );
    await pickOption(browser, hand, "[data-routine-rule]", "wag-floor");
    await waitForBadges(browser, "[data-routine-meet]", { over: "1:43 \u00b7 0:13 over" });

    // Tempo typed as a coach does: into the field, then away from it.
    await hand.click('[data-routine-field="tempoPercent"]');
    await hand.key("ctrl+a");
    await hand.key("1");
    await hand.key("0");
    await hand.key("Tab");
    // 102.8 s at 110 % is 93.5 s; the lead-in, 2.2 s of the file, lasts 2.0 s.
    await waitForBadges(browser, "[data-routine-meet]", { over: "1:34 \u00b7 0:04 over" });
    expect(
      await browser.execute(
        () => document.querySelector('[data-text="routine-lead-in"]')?.textContent,
      ),
    ).toBe("0:02.0 silent");
    expect(
      await browser.execute(
        () => document.querySelector('[data-text="routine-plays"]')?.textContent,
      ),
    ).toBe("Plays 1:35");
    await saveShot(browser, "meet-sheet");

    await hand.click("[data-routine-save]");
    await waitForBadges(browser, "[data-queue-row]", {
      over: "1:34 \u00b7 0:04 over",
      "lead-in": "0:02.0 silent",
    });
    await saveShot(browser, "meet-queue-row");
    // The queue is written behind the storing of its audio.
    const storedFloor = async () =>
      (
        await storedQueueFields<Record<string, unknown>>(browser, [
          "title",
          "ruleProfile",
          "tempoPercent",
        ])
      ).find((record) => record.title === "1 Floor");
    await browser.waitUntil(async () => (await storedFloor())?.["ruleProfile"] === "wag-floor", {
      timeout: 30000,
      interval: 200,
      timeoutMsg: "the routine's rule never reached the store",
    });
    expect(await storedFloor()).toEqual({
      title: "1 Floor",
      ruleProfile: "wag-floor",
      tempoPercent: 10,
    });

    // The playlist's default holds the routine that names no rule of its own, and only that one.
    await click(browser, '[data-nav="playlists"]');
    await hand.click("[data-playlist-card] [data-playlist-edit]");
    await browser.waitUntil(
      () => browser.execute(() => document.querySelector("[data-playlist-rule]") !== null),
      { timeout: 5000, timeoutMsg: "the playlist editor never opened" },
    );
    await pickOption(browser, hand, "[data-playlist-rule]", "rg-individual");
    await waitForBadges(browser, "[data-playlist-card]", { fits: "fits 1:15–1:30" });
    await saveShot(browser, "meet-playlist-default");
    await click(browser, '[data-nav="player"]');
    await waitForBadges(browser, "[data-queue-row]:nth-child(2)", { fits: "fits 1:15–1:30" });
    await waitForBadges(browser, "[data-queue-row]:nth-child(1)", { over: "1:34 · 0:04 over" });
  });
});
