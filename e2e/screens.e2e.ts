// The player screens in the real executable: import, playlists, playback, settings, layouts.
import { describe, expect, it } from "vitest";
import { playersOfThisFile, shot } from "./fixtures/players";
import { resizeInner } from "./fixtures/window";
import {
  click,
  clickButton,
  pickFiles,
  pressAt,
  sendToSession,
  textOf,
  textsOf,
  waitForCount,
  waitForText,
} from "./fixtures/page";
import { damagedFile, textFile, wavFile } from "./fixtures/wav";
import { waitUntilStoredWhole } from "./fixtures/store";

const { openPlayer, stopNow } = playersOfThisFile();

describe("player screens", () => {
  it("imports picked tones into Uploaded Tracks, skips what is not audio, shows names as text", async () => {
    const { browser } = await openPlayer(1280, 800);
    await pickFiles(browser, "player", [
      wavFile("Floor <b>bold</b>.wav", 2),
      damagedFile("Broken.wav"),
      textFile("notes.txt"),
      wavFile("Beam.wav", 3, 660),
    ]);
    await waitForCount(browser, "[data-uploaded-track] .row-title", 2);
    // The damaged file's probe fails on its own time: give it a moment to show up wrongly.
    await browser.pause(500);
    const titles = (await textsOf(browser, "[data-uploaded-track] .row-title")).sort();
    expect(titles).toEqual(["Beam", "Floor <b>bold</b>"]);
    expect(await browser.execute(() => document.querySelectorAll(".row-title b").length)).toBe(0);
    expect(
      await browser.execute(
        () => (document.querySelector("[data-picker=player]") as HTMLInputElement).value,
      ),
    ).toBe("");
    await shot(browser, "wide-player");
  });

  it("makes numbered playlists from the Playlists picker; Send to Session and Load fill the queue", async () => {
    const { browser } = await openPlayer(1280, 800);
    await click(browser, '[data-nav="playlists"]');
    await pickFiles(browser, "playlists", [wavFile("One.wav", 2), wavFile("Two.wav", 2, 550)]);
    await waitForCount(browser, "[data-playlist-card]", 1);
    expect(await textsOf(browser, "[data-playlist-card] .card-name")).toEqual(["Playlist 1"]);
    await pickFiles(browser, "playlists", [wavFile("Three.wav", 2, 660)]);
    await waitForCount(browser, "[data-playlist-card]", 2);
    expect(await textOf(browser, ".local-playlists .dim-count")).toBe("(2)");
    await shot(browser, "wide-playlists");

    // Onto an empty queue nothing would be replaced: it goes at once, without asking.
    await clickButton(browser, "Send to Session", "[data-playlist-card]:nth-child(2)");
    expect(await textOf(browser, '[data-dialog="replace-playlist"]')).toBeNull();
    await click(browser, '[data-nav="player"]');
    await waitForCount(browser, "[data-queue-row]", 1);
    await click(browser, '[data-nav="playlists"]');
    await clickButton(browser, "Send to Session", "[data-playlist-card]:first-child");
    expect(await textOf(browser, '[data-dialog="replace-playlist"] .dialog-text')).toBe(
      'Loading "Playlist 1" will replace your current session playlist.',
    );
    await shot(browser, "dialog-replace");
    await clickButton(browser, "Yes, Replace");
    await click(browser, '[data-nav="player"]');
    await waitForCount(browser, "[data-queue-row]", 2);
    expect(await textOf(browser, '[data-text="queue-name"]')).toBe("Playlist 1");

    // Idle: "Load" replaces at once.
    await click(browser, "[data-playlist-row]:nth-child(2) [data-row-menu]");
    await clickButton(browser, "Load", "[data-playlist-row]:nth-child(2)");
    await waitForCount(browser, "[data-queue-row]", 1);
    expect(await textsOf(browser, "[data-queue-row] .queue-title")).toEqual(["Three"]);

    // During a session "Load" asks first and leaves the queue alone until answered.
    await click(browser, "[data-main-button]");
    await waitForText(browser, "[data-session-button]", (t) => t === "Pause Session");
    await click(browser, "[data-playlist-row]:nth-child(1) [data-row-menu]");
    await clickButton(browser, "Load", "[data-playlist-row]:nth-child(1)");
    expect(await textOf(browser, '[data-dialog="replace-playlist"] .dialog-heading')).toBe(
      "Replace Current Playlist?",
    );
    expect(await textsOf(browser, "[data-queue-row] .queue-title")).toEqual(["Three"]);
    await clickButton(browser, "Cancel");
    expect(await textOf(browser, '[data-dialog="replace-playlist"]')).toBeNull();

    // "Create New Playlist": the field has the focus; Enter creates the trimmed name.
    await clickButton(browser, "+ New");
    await browser.waitUntil(
      async () =>
        (await browser.execute(() => document.activeElement?.getAttribute("placeholder"))) ===
        "Enter playlist name...",
      { timeout: 5000, interval: 50, timeoutMsg: "the name field never took the focus" },
    );
    await browser.execute(() => {
      const field = document.activeElement as HTMLInputElement;
      field.value = "  Warm-up  ";
      field.dispatchEvent(new Event("input", { bubbles: true }));
    });
    await shot(browser, "dialog-create");
    await browser.execute(() => {
      const enter = { key: "Enter", bubbles: true };
      document.activeElement!.dispatchEvent(new KeyboardEvent("keydown", enter));
    });
    await waitForCount(browser, "[data-playlist-row]", 3);
    expect((await textsOf(browser, "[data-playlist-row] .row-title"))[2]).toBe("Warm-up");
    expect(await textOf(browser, '[data-dialog="create-playlist"]')).toBeNull();
  });

  it("plays from the main button: the clock moves, the strip seeks, the volume box mutes", async () => {
    const { browser } = await openPlayer(1280, 800);
    await click(browser, '[data-nav="playlists"]');
    await pickFiles(browser, "playlists", [wavFile("Long tone.wav", 30)]);
    await waitForCount(browser, "[data-playlist-card]", 1);
    await sendToSession(browser);
    await click(browser, '[data-nav="player"]');
    await waitForText(browser, '[data-text="title"]', (t) => t === "Long tone");

    await click(browser, "[data-main-button]");
    await waitForText(browser, '[data-text="big-clock"]', (t) => t >= "00:01" && t !== "00:00");
    await waitForText(browser, '[data-text="duration"]', (t) => t === "0:30");
    await shot(browser, "wide-playing");

    await pressAt(browser, '[data-seek-strip="wide"]', 0.5);
    const sought = await waitForText(browser, '[data-text="position"]', (t) => t >= "00:15");
    expect(sought < "00:20").toBe(true);

    await pressAt(browser, "[data-volume-box]", 0);
    expect(await textOf(browser, ".volume-label")).toBe("0%");
    expect(
      await browser.execute(() =>
        document.querySelector(".mute-button")!.classList.contains("is-muted"),
      ),
    ).toBe(true);
    await pressAt(browser, "[data-volume-box]", 0.5);
    expect(await textOf(browser, ".volume-label")).toBe("50%");
    expect(
      await browser.execute(() =>
        document.querySelector(".mute-button")!.classList.contains("is-muted"),
      ),
    ).toBe(false);
  });

  it("plays a 2-second tone to its end and counts the gap down into the next track", async () => {
    const { browser } = await openPlayer(1280, 800);
    await click(browser, "[data-stepper=Gap] [aria-label='Gap down']");
    expect(await textOf(browser, "[data-stepper=Gap] .stepper-value")).toBe("5 sec");
    await click(browser, '[data-nav="playlists"]');
    await pickFiles(browser, "playlists", [wavFile("First.wav", 2)]);
    await waitForCount(browser, "[data-playlist-card]", 1);
    await pickFiles(browser, "playlists", [wavFile("Second.wav", 2, 660)]);
    await waitForCount(browser, "[data-playlist-card]", 2);
    // One queue of both: move the second upload into the first playlist is not possible here,
    // so the session runs over a playlist of two picked at once.
    await pickFiles(browser, "playlists", [
      wavFile("A tone.wav", 2),
      wavFile("B tone.wav", 2, 660),
    ]);
    await waitForCount(browser, "[data-playlist-card]", 3);
    await sendToSession(browser, "[data-playlist-card]:nth-child(3)");
    await click(browser, '[data-nav="player"]');
    const first = await waitForText(browser, '[data-text="title"]', (t) => t.endsWith("tone"));

    await click(browser, "[data-session-button]");
    await waitForText(browser, "[data-session-button]", (t) => t === "Pause Session");
    const countdown = await waitForText(browser, '[data-text="big-clock"]', (t) =>
      /^[1-5]$/.test(t),
    );
    expect(Number(countdown)).toBeGreaterThan(0);
    await shot(browser, "wide-countdown");
    await waitForText(
      browser,
      '[data-text="title"]',
      (t) => t.endsWith("tone") && t !== first,
      15000,
    );
    await waitForText(browser, "[data-session-button]", (t) => t === "Pause Session", 15000);
  });

  it("writes settings through to the bottom bar and back", async () => {
    const { browser } = await openPlayer(1280, 800);
    await click(browser, '[data-nav="settings"]');
    expect(await textOf(browser, '[data-setting="gapSeconds"] .stepper-value')).toBe("10 sec");
    await click(browser, '[data-setting="gapSeconds"] [aria-label$=" up"]');
    expect(await textOf(browser, '[data-setting="gapSeconds"] .stepper-value')).toBe("15 sec");
    expect(await textOf(browser, "[data-stepper=Gap] .stepper-value")).toBe("15 sec");
    await shot(browser, "wide-settings");

    await click(browser, "[data-stepper=Repeat] [aria-label='Repeat up']");
    expect(await textOf(browser, '[data-setting="playlistRepeats"] .stepper-value')).toBe("2x");

    await click(browser, '[data-nav="player"]');
    await resizeInner(browser, 700, 900);
    expect(await textOf(browser, "[data-stepper=Gap] .stepper-value")).toBe("15s");
    expect(await textOf(browser, "[data-stepper=Reps] .stepper-value")).toBe("2x");
    await click(browser, '[data-tab="settings"]');
    expect(await textOf(browser, '[data-setting="gapSeconds"] .stepper-value')).toBe("15s");
    await shot(browser, "compact-settings");
  });

  it("switches layouts at 1024 px and bottom bars at 768 px", async () => {
    const { browser } = await openPlayer(1024, 900);
    const state = () =>
      browser.execute(() => ({
        layout: document.querySelector("[data-layout]")?.getAttribute("data-layout"),
        bar: document.querySelector("[data-bottom-bar]")?.getAttribute("data-bottom-bar"),
        barHeight: document.querySelector("[data-bottom-bar]")?.getBoundingClientRect().height,
      }));
    // The corner glows come in once the screens' first frame is drawn.
    await browser.waitUntil(
      () =>
        browser.execute(() =>
          [...document.querySelectorAll(".glow")].every(
            (glow) => getComputedStyle(glow).visibility === "visible",
          ),
        ),
      { timeout: 5000, timeoutMsg: "the corner glows never showed" },
    );
    // The test screen is too low for a 1024 px window taller than wide: 70 px bars here.
    expect(await state()).toEqual({ layout: "wide", bar: "wide", barHeight: 70 });
    await resizeInner(browser, 1023, 900);
    expect(await state()).toEqual({
      layout: "compact",
      bar: "wide",
      barHeight: 70,
    });
    await shot(browser, "compact-1023");
    await resizeInner(browser, 768, 900);
    expect(await state()).toEqual({
      layout: "compact",
      bar: "wide",
      barHeight: 80,
    });
    await resizeInner(browser, 767, 900);
    expect(await state()).toEqual({
      layout: "compact",
      bar: "narrow",
      barHeight: 100,
    });
    await shot(browser, "compact-767");
    await click(browser, '[data-tab="playlists"]');
    await pickFiles(browser, "playlists", [
      wavFile("<i>Tumble</i>.wav", 2),
      wavFile("Leap.wav", 2),
    ]);
    await waitForCount(browser, "[data-playlist-card]", 1);
    await shot(browser, "compact-playlists");
    await click(browser, "[data-playlist-card] .card-trash");
    expect(await textOf(browser, '[data-dialog="delete-playlist"] .dialog-text')).toBe(
      'Delete "Playlist 1"? This will remove the playlist and all its tracks permanently.',
    );
    await shot(browser, "dialog-delete");
    await clickButton(browser, "Yes, Delete");
    await waitForCount(browser, "[data-playlist-card]", 0);
    await click(browser, '[data-tab="nowplaying"]');
    await shot(browser, "compact-nowplaying");
    await resizeInner(browser, 900, 600);
    expect((await state()).barHeight).toBe(70);
  });

  it("brings the queue and the saved playlists back after a restart, audio included", async () => {
    const first = await openPlayer(1280, 800);
    await click(first.browser, '[data-nav="playlists"]');
    await pickFiles(first.browser, "playlists", [wavFile("Vault.wav", 3)]);
    await waitForCount(first.browser, "[data-playlist-card]", 1);
    await pickFiles(first.browser, "playlists", [wavFile("Bars.wav", 3, 660)]);
    await waitForCount(first.browser, "[data-playlist-card]", 2);
    await sendToSession(first.browser, "[data-playlist-card]:nth-child(2)");
    // The mirror writes in the background; a stop by the test driver is no coach's quit, which
    // waits for storing, so the lists are let finish first.
    await waitUntilStoredWhole(first.browser, 1);
    const dataDir = first.dataDir;
    await stopNow(first);

    const { browser } = await openPlayer(1280, 800, dataDir);
    // The player comes back on the Playlists page the coach left, with the saved playlists.
    await waitForCount(browser, "[data-playlist-card]", 2);
    await click(browser, '[data-nav="player"]');
    await waitForCount(browser, "[data-queue-row]", 1);
    expect(await textsOf(browser, "[data-queue-row] .queue-title")).toEqual(["Bars"]);
    expect(await textsOf(browser, "[data-playlist-row] .row-title")).toEqual([
      "Playlist 1",
      "Playlist 2",
    ]);
    await click(browser, "[data-main-button]");
    await waitForText(browser, '[data-text="big-clock"]', (t) => t !== "00:00");
  });
});
