// The keyboard road, through the X server's keys: from an empty player "Choose a folder" opens
// the toolkit's chooser and Escape leaves it; the folder's playlist is loaded from its row's
// actions, run as a session from the bottom bar, and paused after the question. In the queue Tab reaches the routines, Alt+Down moves one, Enter starts one, a question
// is answered with Escape, and Tab never loses the focus: it comes round and always shows. In
// the Coach View the gap's cover holds the focus, and the seek strip moves by Right.
import { describe, expect, it } from "vitest";
import { run, windowBeneath } from "./desktop";
import { playersOfThisFile } from "./fixtures/players";
import { click, isPlaying, queueAsPlaylist, textsOf } from "./fixtures/page";
import { wavFile, type PageFile } from "./fixtures/wav";

const { openPlayer } = playersOfThisFile();

type Browser = WebdriverIO.Browser;

interface Focus {
  /** The title of the queue row that holds the focus or the control in it, else "". */
  row: string;
  /** The focus is on the row itself, not on one of its buttons. */
  onRow: boolean;
  /** What holds the focus: tag and its first class or data name. */
  what: string;
  /** The focus can be seen: on a control that shows and draws its ring. */
  shown: boolean;
  dialogs: string[];
}

const focus = (browser: Browser): Promise<Focus> =>
  browser.execute(() => {
    const active = document.activeElement as HTMLElement | null;
    const onPage = !!active && active !== document.body && active !== document.documentElement;
    const box = active?.getBoundingClientRect();
    const inView =
      !!box && box.width > 0 && box.height > 0 && box.bottom > 0 && box.top < innerHeight;
    return {
      row: active?.closest("[data-queue-row]")?.querySelector(".queue-title")?.textContent ?? "",
      onRow: !!active?.matches("[data-queue-row]"),
      what: active ? `${active.tagName.toLowerCase()}.${active.className.split(" ")[0]}` : "",
      shown: onPage && inView && active.matches(":focus-visible"),
      dialogs: [...document.querySelectorAll(".dialog-layer [data-dialog]")].map(
        (d) => d.getAttribute("data-dialog") ?? "",
      ),
    };
  });

async function until(browser: Browser, test: (now: Focus) => boolean, what: string) {
  let last: Focus | null = null;
  await browser
    .waitUntil(async () => test((last = await focus(browser))), { timeout: 15000, interval: 50 })
    .catch(() => {
      throw new Error(`${what}; last seen ${JSON.stringify(last)}`);
    });
}

const coachPlaying = (browser: Browser) =>
  browser.execute(() => document.querySelector("[data-coach-main]")?.ariaLabel === "Pause");

const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));

/** The toolkit window named `name` (the folder chooser), once it shows. */
async function windowNamed(name: string): Promise<string> {
  for (let attempt = 0; attempt < 100; attempt++) {
    const found = await run("xdotool", ["search", "--onlyvisible", "--name", `^${name}$`]);
    if (found !== "") return found.split("\n")[0]!;
    await sleep(100);
  }
  throw new Error(`no window "${name}"`);
}

/** Drops files as the folder `folder` on a zone, as the page receives a folder's entries. */
function pickFolderAsPlaylist(browser: Browser, zone: string, folder: string, files: PageFile[]) {
  return browser.execute(
    (z: string, name: string, list: PageFile[]) => {
      const target = document.querySelector(`[data-drop-zone="${z}"]`)!;
      const entries = list.map((f) => {
        const bytes = Uint8Array.from(atob(f.base64), (c) => c.charCodeAt(0));
        const file = new File([bytes], f.name, { type: f.type });
        return {
          isFile: true,
          isDirectory: false,
          name: f.name,
          file: (ok: (f: File) => void) => ok(file),
        };
      });
      let read = false;
      const directory = {
        isFile: false,
        isDirectory: true,
        name,
        createReader: () => ({
          readEntries: (ok: (e: unknown[]) => void) => {
            ok(read ? [] : entries);
            read = true;
          },
        }),
      };
      const item = { kind: "file", webkitGetAsEntry: () => directory, getAsFile: () => null };
      const drop = new Event("drop", { bubbles: true, cancelable: true }) as Event & {
        dataTransfer: unknown;
      };
      Object.defineProperty(drop, "dataTransfer", {
        value: { items: [item], files: [], types: ["Files"] },
      });
      target.dispatchEvent(drop);
    },
    zone,
    folder,
    files,
  );
}

const queueTitles = (browser: Browser) => textsOf(browser, "[data-queue-row] .queue-title");

describe("the keyboard road", () => {
  it("Tab reaches the queue; Alt+Down moves, Enter plays, Escape answers; focus comes round", async () => {
    const session = await openPlayer(1280, 800);
    const { browser } = session;
    await queueAsPlaylist(browser, [
      wavFile("A Floor.wav", 60),
      wavFile("B Beam.wav", 60, 550),
      wavFile("C Vault.wav", 60, 660),
    ]);
    expect(await queueTitles(browser)).toEqual(["A Floor", "B Beam", "C Vault"]);
    await browser.execute(() => (document.activeElement as HTMLElement | null)?.blur());
    const window = await windowBeneath(session.driverPid);
    expect(window).not.toBe("");
    await run("xdotool", ["windowfocus", window]);
    const press = async (name: string) => {
      await run("xdotool", ["windowfocus", window]);
      await run("xdotool", ["key", "--clearmodifiers", name]);
    };

    // Tab from the top of the page to the first routine; every stop on the way shows.
    const stops: Focus[] = [];
    for (let tab = 0; tab < 60; tab++) {
      await press("Tab");
      await until(browser, (now) => now.what !== "" && now.shown, `Tab ${tab + 1} showed no focus`);
      const now = await focus(browser);
      stops.push(now);
      if (now.onRow) break;
    }
    expect(stops.at(-1)?.row).toBe("A Floor");

    // Alt+Down moves the chosen routine one place; the focus stays on it.
    await press("alt+Down");
    await browser.waitUntil(async () => (await queueTitles(browser))[0] === "B Beam", {
      timeout: 10000,
      interval: 50,
      timeoutMsg: "Alt+Down never moved the routine",
    });
    expect(await queueTitles(browser)).toEqual(["B Beam", "A Floor", "C Vault"]);
    await until(browser, (now) => now.row === "A Floor" && now.shown, "the moved row lost focus");

    // Up chooses the routine above; Alt+Up on the first one leaves the order as it is.
    await press("Up");
    await until(browser, (now) => now.row === "B Beam", "Up never chose the routine above");
    await press("alt+Up");
    await press("Down");
    await until(browser, (now) => now.row === "A Floor", "Down never chose the routine below");
    expect(await queueTitles(browser)).toEqual(["B Beam", "A Floor", "C Vault"]);

    // Enter plays the chosen routine, as a press on it does.
    await press("Return");
    await browser.waitUntil(() => isPlaying(browser), {
      timeout: 20000,
      interval: 50,
      timeoutMsg: "Enter never started the chosen routine",
    });
    const statuses = await textsOf(browser, '[data-queue-row] [data-text="queue-status"]');
    expect(statuses[1]).toBe("Now Playing");

    // Enter on another routine while one plays asks first; Escape answers and gives the focus back.
    await press("Down");
    await until(browser, (now) => now.row === "C Vault", "Down never chose the last routine");
    await press("Return");
    await until(
      browser,
      (now) => now.dialogs.includes("play-other") && now.what.startsWith("button.dialog-button"),
      "the question never took the focus",
    );
    await press("Escape");
    await until(
      browser,
      (now) => now.dialogs.length === 0 && now.row === "C Vault" && now.shown,
      "Escape did not give the focus back to the routine",
    );
    expect(await isPlaying(browser)).toBe(true);

    // Tab all the way round: the focus never leaves the page and always shows.
    const seen: string[] = [];
    let cameRound = false;
    for (let tab = 0; tab < 80 && !cameRound; tab++) {
      await press("Tab");
      await until(browser, (now) => now.shown, `Tab ${tab + 1} after the queue showed no focus`);
      const now = await focus(browser);
      cameRound = now.onRow && now.row === "C Vault";
      seen.push(now.what);
    }
    expect(cameRound, `the focus never came round: ${seen.join(" → ")}`).toBe(true);

    // And back: Escape stops the sound, and the session waits.
    await press("Escape");
    await browser.waitUntil(async () => !(await isPlaying(browser)), {
      timeout: 10000,
      interval: 50,
      timeoutMsg: "Escape never stopped the sound",
    });
  });

  it("the Coach View by keys: Enter starts, the gap's cover holds the focus, Enter on a row pauses; Right seeks", async () => {
    const session = await openPlayer(1280, 800);
    const { browser } = session;
    await queueAsPlaylist(browser, [wavFile("A Short.wav", 2), wavFile("B Long.wav", 60, 550)]);
    // A short gap, so the test waits less.
    await click(browser, "[data-stepper=Gap] [aria-label='Gap down']");
    await browser.execute(() => (document.activeElement as HTMLElement | null)?.blur());
    const window = await windowBeneath(session.driverPid);
    const press = async (name: string) => {
      await run("xdotool", ["windowfocus", window]);
      await run("xdotool", ["key", "--clearmodifiers", name]);
    };
    const inCoach = () =>
      browser.execute(() => {
        const active = document.activeElement;
        return {
          inside: !!active?.closest("[data-coach-view]"),
          row: active?.matches("[data-coach-row]")
            ? (active.querySelector(".coach-row-title")?.textContent ?? "")
            : "",
          onCover: !!active?.matches("[data-coach-cover]"),
          onMain: !!active?.matches("[data-coach-main]"),
          cover: !!document.querySelector("[data-coach-cover]"),
        };
      });

    await press("f");
    await browser.waitUntil(async () => (await inCoach()).inside, {
      timeout: 10000,
      interval: 50,
      timeoutMsg: "the Coach View opened without the focus",
    });
    // Enter on the main button starts the session (Space only plays or pauses the routine).
    for (let tab = 0; tab < 30 && !(await inCoach()).onMain; tab++) {
      await press("Tab");
      await browser.waitUntil(async () => (await inCoach()).inside, {
        timeout: 5000,
        interval: 50,
      });
    }
    expect((await inCoach()).onMain).toBe(true);
    await press("Return");
    // The short routine plays out; the gap's cover takes the focus, and Tab cannot leave it.
    await browser.waitUntil(async () => (await inCoach()).onCover, {
      timeout: 30000,
      interval: 50,
      timeoutMsg: "the gap's cover never held the focus",
    });
    for (let tab = 0; tab < 3; tab++) {
      await press("Tab");
      const now = await inCoach();
      expect(now.onCover || !now.cover, `Tab ${tab + 1} went under the cover`).toBe(true);
    }
    await browser.waitUntil(async () => !(await inCoach()).cover, {
      timeout: 30000,
      interval: 50,
      timeoutMsg: "the gap never ended",
    });
    await browser.waitUntil(async () => (await inCoach()).onMain, {
      timeout: 10000,
      interval: 50,
      timeoutMsg: "the focus did not come back to the main button after the gap",
    });
    await browser.waitUntil(() => coachPlaying(browser), {
      timeout: 10000,
      interval: 50,
      timeoutMsg: "the long routine never played after the gap",
    });
    // Enter on the playing routine's row pauses it, as a press on it does.
    for (let tab = 0; tab < 30 && (await inCoach()).row !== "B Long"; tab++) await press("Tab");
    expect((await inCoach()).row).toBe("B Long");
    await press("Return");
    await browser.waitUntil(async () => !(await coachPlaying(browser)), {
      timeout: 10000,
      interval: 50,
      timeoutMsg: "Enter on the playing routine's row never paused it",
    });

    // Back on the main screen, the seek strip takes the focus and Right moves the routine on.
    await press("f");
    await browser.waitUntil(
      () => browser.execute(() => document.querySelector("[data-coach-view]") === null),
      { timeout: 10000, interval: 50, timeoutMsg: "f never closed the Coach View" },
    );
    const onStrip = () =>
      browser.execute(() => document.activeElement?.matches('[data-seek-strip="wide"]') ?? false);
    for (let tab = 0; tab < 60 && !(await onStrip()); tab++) await press("Tab");
    expect(await onStrip()).toBe(true);
    const before = await browser.execute(() =>
      Number(document.querySelector('[data-seek-strip="wide"]')?.getAttribute("aria-valuenow")),
    );
    await press("Right");
    await browser.waitUntil(
      async () =>
        (await browser.execute(() =>
          Number(document.querySelector('[data-seek-strip="wide"]')?.getAttribute("aria-valuenow")),
        )) >=
        before + 4,
      {
        timeout: 10000,
        interval: 50,
        timeoutMsg: "Right on the seek strip never moved the routine",
      },
    );
    // Right there moved the routine only: the session stayed on the long routine.
    expect(await textsOf(browser, "[data-queue-row].is-current .queue-title")).toEqual(["B Long"]);
  });

  it("from an empty player to a running session and back, by keys", async () => {
    const session = await openPlayer(1280, 800);
    const { browser } = session;
    const window = await windowBeneath(session.driverPid);
    const press = async (name: string) => {
      await run("xdotool", ["windowfocus", window]);
      await run("xdotool", ["key", "--clearmodifiers", name]);
    };
    const focused = (selector: string) =>
      browser.execute((s: string) => document.activeElement?.matches(s) ?? false, selector);
    const tabTo = async (selector: string) => {
      for (let tab = 0; tab < 60 && !(await focused(selector)); tab++) await press("Tab");
      expect(await focused(selector), `Tab never reached ${selector}`).toBe(true);
    };

    // "Choose a folder" opens the toolkit's chooser from the keyboard; Escape leaves it. (Under
    // WebDriver the web view takes no files from the shell: the picked files stand in for it.)
    await tabTo('[data-choose-folder="player"]');
    await press("Return");
    const chooser = await windowNamed("Choose a folder");
    await run("xdotool", ["windowfocus", "--sync", chooser]);
    await run("xdotool", ["key", "Escape"]);
    await browser.waitUntil(
      async () =>
        (await run("xdotool", ["search", "--onlyvisible", "--name", "^Choose a folder$"])) === "",
      {
        timeout: 10000,
        interval: 100,
        timeoutMsg: "Escape never closed the chooser",
      },
    );
    expect(await focused('[data-choose-folder="player"]')).toBe(true);
    await pickFolderAsPlaylist(browser, "player", "Floor Music", [
      wavFile("1 Warm-up.wav", 60, 440),
      wavFile("2 Routine.wav", 60, 550),
    ]);
    const menu = '[data-row-menu][aria-label="Actions for Floor Music"]';
    await browser.waitUntil(
      () => browser.execute((s: string) => !!document.querySelector(s), menu),
      {
        timeout: 30000,
        interval: 50,
        timeoutMsg: "the folder never became a playlist",
      },
    );

    // The playlist's actions, then Load: the queue fills, and the focus stays on the row.
    await tabTo(menu);
    await press("Return");
    // A person looks for the menu before the next key; a loaded machine draws it a little later.
    await browser.waitUntil(() => browser.execute(() => !!document.querySelector(".row-load")), {
      timeout: 10000,
      interval: 50,
      timeoutMsg: "Return never opened the playlist's actions",
    });
    await press("Tab");
    expect(await focused(".row-load")).toBe(true);
    await press("Return");
    await browser.waitUntil(async () => (await queueTitles(browser)).length === 2, {
      timeout: 15000,
      interval: 50,
      timeoutMsg: "Load never filled the queue",
    });
    expect(await queueTitles(browser)).toEqual(["1 Warm-up", "2 Routine"]);
    await browser.waitUntil(() => focused(menu), {
      timeout: 5000,
      interval: 50,
      timeoutMsg: "the focus was lost when the actions closed",
    });

    // The bottom bar's session button starts the session.
    await tabTo("[data-session-button]");
    await press("Return");
    await browser.waitUntil(() => isPlaying(browser), {
      timeout: 20000,
      interval: 50,
      timeoutMsg: "the session button never started the session",
    });

    // A press just after a start is that start's own echo: the coach presses again once it plays.
    await browser.waitUntil(
      async () => (await textsOf(browser, '[data-text="position"]'))[0] !== "00:00",
      { timeout: 20000, interval: 50, timeoutMsg: "the routine never moved on" },
    );
    // And back: the same button asks first; Tab to "Pause Session", Enter, and the focus is back.
    await press("Return");
    await browser.waitUntil(() => focused('[data-dialog="pause-session"] .dialog-button.dismiss'), {
      timeout: 10000,
      interval: 50,
      timeoutMsg: "the question never took the focus",
    });
    await press("Tab");
    expect(await focused('[data-dialog="pause-session"] .dialog-button.confirm')).toBe(true);
    await press("Return");
    await browser.waitUntil(async () => !(await isPlaying(browser)), {
      timeout: 10000,
      interval: 50,
      timeoutMsg: "the session never paused",
    });
    await browser.waitUntil(() => focused("[data-session-button]"), {
      timeout: 5000,
      interval: 50,
      timeoutMsg: "the focus did not come back to the session button",
    });
  });
});
