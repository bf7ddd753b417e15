// The drop zones of the player page and the Playlists page in the real executable: each lights up
// while a drag is over it and goes out when the drag leaves or drops.
import { describe, expect, it } from "vitest";
import { playersOfThisFile } from "./fixtures/players";
import { click, textsOf } from "./fixtures/page";

type Browser = WebdriverIO.Browser;

const { openPlayer } = playersOfThisFile();

/** Sends one drag event to the zone, as the web view does for a drag from the desktop. */
function drag(browser: Browser, zone: string, type: "dragenter" | "dragleave" | "drop") {
  return browser.execute(
    (name: string, kind: string) => {
      const target = document.querySelector(`[data-drop-zone="${name}"]`)!;
      const init = { bubbles: true, cancelable: true, dataTransfer: new DataTransfer() };
      target.dispatchEvent(new DragEvent(kind, init));
    },
    zone,
    type,
  );
}

function lit(browser: Browser, zone: string): Promise<boolean> {
  return browser.execute(
    (name: string) =>
      document.querySelector(`[data-drop-zone="${name}"]`)!.classList.contains("is-highlighted"),
    zone,
  );
}

describe("drop zones", () => {
  it("light up while a drag is over them and go out on leaving or dropping", async () => {
    const { browser } = await openPlayer(1280, 800);
    for (const zone of ["player", "playlists"]) {
      if (zone === "playlists") await click(browser, '[data-nav="playlists"]');
      const seen: boolean[] = [await lit(browser, zone)];
      for (const type of ["dragenter", "dragleave", "dragenter", "drop"] as const) {
        await drag(browser, zone, type);
        seen.push(await lit(browser, zone));
      }
      expect(seen, zone).toEqual([false, true, false, true, false]);
    }
    // A drop that carried nothing imports nothing.
    await click(browser, '[data-nav="player"]');
    expect(await textsOf(browser, "[data-uploaded-track]")).toEqual([]);
  });
});
