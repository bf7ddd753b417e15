// The layouts in the real executable: sidebar playlist names read whole at 1280 px with their
// actions behind a menu, one length per queue row, the playlist editor across the page with
// "Send to Session" in sight, and both layouts saying a setting with the same words and colours.
import { describe, expect, it } from "vitest";
import { playersOfThisFile, shot } from "./fixtures/players";
import { click, clickButton, pickFiles, textOf, textsOf } from "./fixtures/page";
import { wavFile } from "./fixtures/wav";
import { resizeInner } from "./fixtures/window";

type Browser = WebdriverIO.Browser;

const { openPlayer } = playersOfThisFile();

async function until(browser: Browser, check: () => Promise<boolean>, what: string) {
  await browser.waitUntil(check, { timeout: 15000, interval: 50, timeoutMsg: what });
}

/** Picks files as one playlist on the Playlists page and renames it, in the wide layout. */
async function namedPlaylist(browser: Browser, name: string, files: ReturnType<typeof wavFile>[]) {
  await click(browser, '[data-nav="playlists"]');
  const before = (await textsOf(browser, "[data-playlist-card]")).length;
  await pickFiles(browser, "playlists", files);
  await until(
    browser,
    async () => (await textsOf(browser, "[data-playlist-card]")).length === before + 1,
    "no playlist",
  );
  await click(browser, `[data-playlist-card]:nth-child(${before + 1}) [data-playlist-edit]`);
  await clickButton(browser, "Rename", "[data-playlist-editor]");
  // The dialog's field takes the focus once it is drawn; typing before then goes nowhere.
  await until(
    browser,
    () =>
      browser.execute(
        () => document.activeElement?.matches('[data-dialog="rename-playlist"] input') ?? false,
      ),
    "the rename field never took the focus",
  );
  await browser.execute((text: string) => {
    const field = document.activeElement as HTMLInputElement;
    field.value = text;
    field.dispatchEvent(new Event("input", { bubbles: true }));
    field.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
  }, name);
  await click(browser, `[data-playlist-card]:nth-child(${before + 1}) [data-playlist-edit]`);
}

/** Sidebar names whose text is cut (more than the room it has, across or down). */
const cutNames = (browser: Browser) =>
  browser.execute(() =>
    [...document.querySelectorAll<HTMLElement>("[data-playlist-row] .row-title")]
      .filter(
        (title) =>
          title.scrollWidth > title.clientWidth + 1 || title.scrollHeight > title.clientHeight + 1,
      )
      .map((title) => title.textContent),
  );

const NAMES = ["Junior Squad Floor Routines", "Senior Squad Beam Routines"];

describe("layouts", () => {
  it("keeps sidebar names whole at 1280 px; Load and Delete are in the row's menu", async () => {
    const { browser } = await openPlayer(1280, 800);
    await namedPlaylist(browser, NAMES[0]!, [wavFile("Tumble.wav", 2), wavFile("Leap.wav", 2)]);
    await namedPlaylist(browser, NAMES[1]!, [wavFile("Turn.wav", 2, 660)]);
    await click(browser, '[data-nav="player"]');
    expect(await textsOf(browser, "[data-playlist-row] .row-title")).toEqual(NAMES);
    expect(await cutNames(browser)).toEqual([]);
    expect(await textsOf(browser, "[data-playlist-row] button")).toEqual(["", ""]);

    await click(browser, "[data-playlist-row]:nth-child(1) [data-row-menu]");
    expect(await textsOf(browser, "[data-playlist-row]:nth-child(1) .row-actions button")).toEqual([
      "Load",
      "Delete",
    ]);
    await shot(browser, "rows-sidebar-menu-1280");
    await clickButton(browser, "Load", "[data-playlist-row]:nth-child(1)");
    await until(
      browser,
      async () => (await textsOf(browser, "[data-queue-row]")).length === 2,
      "Load never filled the queue",
    );
    expect(await textOf(browser, "[data-playlist-row] .row-actions")).toBeNull();

    // One length per queue row: in its box, not again in the status line.
    const lengths = await browser.execute(() =>
      [...document.querySelectorAll("[data-queue-row]")].map(
        (row) => (row.textContent ?? "").match(/\d+:\d\d/g) ?? ([] as string[]),
      ),
    );
    expect(lengths).toEqual([["0:02"], ["0:02"]]);
    await shot(browser, "rows-sidebar-queue-1280");

    // Delete, from the menu, still asks first.
    await click(browser, "[data-playlist-row]:nth-child(2) [data-row-menu]");
    await click(browser, "[data-playlist-row]:nth-child(2) .row-delete");
    expect(await textOf(browser, '[data-dialog="delete-playlist"] .dialog-heading')).toBe(
      "Delete Playlist?",
    );
    await clickButton(browser, "Cancel");

    await resizeInner(browser, 800, 600);
    await shot(browser, "rows-queue-800");
    expect(await textOf(browser, '[data-text="compact-title"]')).not.toBeNull();
  });

  it("opens the playlist editor across the page with Send to Session in sight", async () => {
    const { browser } = await openPlayer(1280, 800);
    await click(browser, '[data-nav="playlists"]');
    await pickFiles(browser, "playlists", [wavFile("Solo.wav", 1)]);
    await until(
      browser,
      async () => (await textsOf(browser, "[data-playlist-card]")).length === 1,
      "no card",
    );
    const many = Array.from({ length: 16 }, (_, i) =>
      wavFile(`Routine ${i + 1}.wav`, 1, 300 + 20 * i),
    );
    await pickFiles(browser, "playlists", many);
    await until(
      browser,
      async () => (await textsOf(browser, "[data-playlist-card]")).length === 2,
      "no card",
    );
    await click(browser, "[data-playlist-card]:nth-child(2) [data-playlist-edit]");
    await until(
      browser,
      async () => (await textsOf(browser, "[data-edit-row]")).length === 16,
      "the editor never listed the routines",
    );
    const place = await browser.execute(() => {
      const card = document.querySelector(".playlist-card.is-editing")!.getBoundingClientRect();
      const grid = document.querySelector(".card-grid")!.getBoundingClientRect();
      const send = document
        .querySelector(".playlist-card.is-editing .card-send")!
        .getBoundingClientRect();
      const bar = document.querySelector(".bottom-bar")?.getBoundingClientRect();
      return {
        widthShare: card.width / grid.width,
        sendTop: send.top,
        sendBottom: send.bottom,
        barTop: bar?.top ?? innerHeight,
      };
    });
    console.log("playlist editor:", place);
    expect(place.widthShare).toBeGreaterThan(0.95);
    expect(place.sendTop).toBeGreaterThanOrEqual(0);
    expect(place.sendBottom).toBeLessThanOrEqual(place.barTop);
    await shot(browser, "rows-editor-1280");
  });

  it("says a setting the same way in both layouts and the bottom bar; Sign Out only with an account", async () => {
    const { browser } = await openPlayer(1280, 800);
    await click(browser, '[data-nav="settings"]');
    const wide = {
      repeats: await textOf(browser, '[data-setting="playlistRepeats"] .stepper-value'),
      volume: await textOf(browser, '[data-setting="defaultVolume"] .stepper-value'),
      bar: await textOf(browser, "[data-stepper=Repeat] .stepper-value"),
    };
    const switchColour = () =>
      browser.execute(() => {
        const on = document.querySelector<HTMLElement>(".settings-card .switch.is-on")!;
        return getComputedStyle(on).backgroundColor;
      });
    const wideColour = await switchColour();
    await resizeInner(browser, 800, 600);
    await click(browser, '[data-tab="settings"]');
    const compact = {
      repeats: await textOf(browser, '[data-setting="playlistRepeats"] .stepper-value'),
      volume: await textOf(browser, '[data-setting="defaultVolume"] .stepper-value'),
      // At 800 px the bar keeps its wide form.
      bar: await textOf(browser, "[data-stepper=Repeat] .stepper-value"),
    };
    expect({ wide, compact }).toEqual({
      wide: { repeats: "1x", volume: "80%", bar: "1x" },
      compact: { repeats: "1x", volume: "80%", bar: "1x" },
    });
    expect(await switchColour()).toBe(wideColour);
    // The shipped build has no account: nothing offers to sign out of one.
    expect(await textOf(browser, ".sign-out-button")).toBeNull();
    expect(await textsOf(browser, ".settings-panel .settings-card-title")).not.toContain("Account");
    await shot(browser, "rows-settings-800");
  });
});
