// The smaller doors: F1 opens the shortcut list as Ctrl+? does, the wide Playlists page's cards
// offer delete as the compact ones do, and the upload zone names every format that imports.
import { describe, expect, it } from "vitest";
import { run, windowBeneath } from "./desktop";
import { playersOfThisFile } from "./fixtures/players";
import { click, clickButton, pickFiles, textOf, textsOf, waitForCount } from "./fixtures/page";
import { wavFile } from "./fixtures/wav";
import type { PlayerSession } from "./harness";
import { treePids } from "./process-tree";

const { openPlayer } = playersOfThisFile();

/** This player's "Keyboard Shortcuts" window, or "" while it has none. */
async function shortcutsWindow(session: PlayerSession): Promise<string> {
  const pids = new Set(treePids(session.driverPid).map(String));
  const found = await run("xdotool", ["search", "--onlyvisible", "--name", "^Keyboard Shortcuts$"]);
  for (const candidate of found.split("\n").filter(Boolean)) {
    if (pids.has(await run("xdotool", ["getwindowpid", candidate]))) return candidate;
  }
  return "";
}

describe("the smaller doors", () => {
  it("F1 opens GTK's shortcuts window over the player", async () => {
    const session = await openPlayer(1280, 800);
    const window = await windowBeneath(session.driverPid);
    expect(window).not.toBe("");
    expect(await shortcutsWindow(session)).toBe("");
    await run("xdotool", ["windowfocus", window]);
    await run("xdotool", ["key", "--clearmodifiers", "F1"]);
    await session.browser.waitUntil(async () => (await shortcutsWindow(session)) !== "", {
      timeout: 15000,
      interval: 100,
      timeoutMsg: "F1 opened no shortcuts window",
    });
  });

  it("at 1280 px a playlist card offers delete, which asks first", async () => {
    const { browser } = await openPlayer(1280, 800);
    expect(await textsOf(browser, '[data-drop-zone="player"] .drop-zone-hint')).toEqual([
      "MP3, WAV, M4A, AAC, FLAC, OGG",
      "Folders become playlists",
    ]);
    await click(browser, '[data-nav="playlists"]');
    await pickFiles(browser, "playlists", [wavFile("Leap.wav", 1)]);
    await waitForCount(browser, "[data-playlist-card]", 1);
    await click(browser, "[data-playlist-card] .card-trash");
    expect(await textOf(browser, '[data-dialog="delete-playlist"] .dialog-text')).toBe(
      'Delete "Playlist 1"? This will remove the playlist and all its tracks permanently.',
    );
    await clickButton(browser, "Yes, Delete");
    await waitForCount(browser, "[data-playlist-card]", 0);
  });
});
