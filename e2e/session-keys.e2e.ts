// The session from the floor: a presentation clicker's keys, sent through the X server to the
// player's window, start, pause and skip a session; Ctrl+? lists every key in GTK's window.
import { afterEach, describe, expect, it } from "vitest";
import { startPlayer, type PlayerSession } from "./harness";
import { run, windowBeneath } from "./desktop";
import { queueAsPlaylist, recordSession, sessionRecord } from "./fixtures/page";
import { wavFile } from "./fixtures/wav";
import { resizeInner } from "./fixtures/window";
import { treePids } from "./process-tree";

type Browser = WebdriverIO.Browser;

let session: PlayerSession | null = null;

afterEach(async () => {
  await session?.stop();
  session = null;
});

interface Seen {
  /** The page's audio element exists and plays. */
  playing: boolean;
  hint: string | null;
  dialogs: string[];
}

/** Catches the page's audio element as it is first asked to play. */
async function catchAudio(browser: Browser): Promise<void> {
  await browser.execute(() => {
    const page = window as unknown as { __audio?: HTMLMediaElement };
    const play = HTMLMediaElement.prototype.play;
    HTMLMediaElement.prototype.play = function (this: HTMLMediaElement) {
      page.__audio ??= this;
      return play.call(this);
    };
  });
}

const seen = (browser: Browser): Promise<Seen> =>
  browser.execute(() => {
    const audio = (window as unknown as { __audio?: HTMLMediaElement }).__audio;
    return {
      playing: !!audio && !audio.paused,
      hint: document.querySelector("[data-key-hint]")?.textContent ?? null,
      dialogs: [...document.querySelectorAll(".dialog-layer [data-dialog]")].map(
        (dialog) => dialog.getAttribute("data-dialog") ?? "",
      ),
    };
  });

async function until(browser: Browser, test: (now: Seen) => boolean, what: string) {
  let last: Seen | null = null;
  await browser
    .waitUntil(async () => test((last = await seen(browser))), { timeout: 30000, interval: 50 })
    .catch(() => {
      throw new Error(`${what}; last seen ${JSON.stringify(last)}`);
    });
}

/** One key as a clicker's receiver types it, to the player's own window. */
async function key(window: string, name: string): Promise<void> {
  await run("xdotool", ["windowfocus", window]);
  await run("xdotool", ["key", "--clearmodifiers", name]);
}

describe("clicker keys", () => {
  it("Page Down starts, B pauses on a second press (asked first), Page Down skips", async () => {
    session = await startPlayer();
    const { browser } = session;
    await resizeInner(browser, 1280, 800);
    await queueAsPlaylist(browser, [wavFile("First.wav", 60), wavFile("Second.wav", 60, 660)]);
    await catchAudio(browser);
    await recordSession(browser);
    const window = await windowBeneath(session.driverPid);
    expect(window).not.toBe("");

    await key(window, "Page_Down");
    await until(browser, (now) => now.playing, "Page Down never started the session");
    expect((await sessionRecord(browser)).plays).toEqual(["First"]);

    // One press only warns; the second asks as the coach's setting wants; the third answers.
    await key(window, "b");
    await until(browser, (now) => now.hint === "Press again to pause", "no pause hint");
    expect((await seen(browser)).playing).toBe(true);
    await key(window, "b");
    await until(browser, (now) => now.dialogs.includes("pause-playback"), "no pause question");
    expect((await seen(browser)).playing).toBe(true);
    await key(window, "b");
    await until(browser, (now) => !now.playing && now.dialogs.length === 0, "never paused");

    // Nothing plays: forward resumes at once; then it skips on a second press and an answer.
    await key(window, "Page_Down");
    await until(browser, (now) => now.playing, "Page Down never resumed");
    await key(window, "Page_Down");
    await until(browser, (now) => now.hint === "Press again to skip", "no skip hint");
    await key(window, "Page_Down");
    await until(browser, (now) => now.dialogs.includes("skip-next"), "no skip question");
    await key(window, "Page_Down");
    await until(browser, (now) => now.dialogs.length === 0, "the skip was never answered");
    // The first routine is behind the session now; the second waits for the coach.
    const statuses = () =>
      browser.execute(() =>
        [...document.querySelectorAll("[data-queue-row] .queue-status")].map((s) => s.textContent),
      );
    await browser.waitUntil(async () => (await statuses())[0] === "Finished", {
      timeout: 30000,
      interval: 50,
      timeoutMsg: "Page Down never skipped",
    });
    expect((await sessionRecord(browser)).plays[0]).toBe("First");
  });
});

describe("keyboard shortcuts window", () => {
  it("Ctrl+? opens GTK's shortcuts window over the player", async () => {
    session = await startPlayer();
    const window = await windowBeneath(session.driverPid);
    expect(window).not.toBe("");
    const ours = async () => {
      const pids = new Set(treePids(session!.driverPid).map(String));
      const found = await run("xdotool", [
        "search",
        "--onlyvisible",
        "--name",
        "^Keyboard Shortcuts$",
      ]);
      const windows = found.split("\n").filter(Boolean);
      for (const candidate of windows) {
        if (pids.has(await run("xdotool", ["getwindowpid", candidate]))) return candidate;
      }
      return "";
    };
    expect(await ours()).toBe("");
    await key(window, "ctrl+question");
    await session.browser.waitUntil(async () => (await ours()) !== "", {
      timeout: 15000,
      interval: 100,
      timeoutMsg: "Ctrl+? opened no shortcuts window",
    });
  });
});
