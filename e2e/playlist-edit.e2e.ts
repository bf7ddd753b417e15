// Shaping saved playlists in the real executable: rename, reorder by drag and by the step
// buttons, remove, duplicate, and the queue kept as a playlist; every edit survives a restart.
import { describe, expect, it } from "vitest";
import { playersOfThisFile, shot } from "./fixtures/players";
import { inPage } from "./harness";
import {
  click,
  clickButton,
  pickFiles,
  queueAsPlaylist,
  sendToSession,
  textOf,
  textsOf,
} from "./fixtures/page";
import { resizeInner } from "./fixtures/window";
import { textFile, wavFile } from "./fixtures/wav";

type Browser = WebdriverIO.Browser;

const { openPlayer, stopNow } = playersOfThisFile();

async function until(browser: Browser, check: () => Promise<boolean>, what: string) {
  await browser.waitUntil(check, { timeout: 15000, interval: 50, timeoutMsg: what });
}

const cardNames = (browser: Browser) => textsOf(browser, "[data-playlist-card] .card-name");
const editRows = (browser: Browser) =>
  textsOf(browser, "[data-playlist-editor] [data-edit-row] .card-track-title");

/** Types into the focused field as the coach would: the value, then the input event. */
function typeIntoFocus(browser: Browser, text: string) {
  return browser.execute((value: string) => {
    const field = document.activeElement as HTMLInputElement;
    field.value = value;
    field.dispatchEvent(new Event("input", { bubbles: true }));
  }, text);
}

/** A drag of one editor row onto the top (fraction 0) or bottom (1) of another, in the page. */
function dragRow(browser: Browser, from: number, onto: number, fraction: number) {
  return browser.execute(
    (a: number, b: number, at: number) => {
      const rows = [...document.querySelectorAll("[data-playlist-editor] [data-edit-row]")];
      const data = new DataTransfer();
      const box = rows[b]!.getBoundingClientRect();
      const init = { bubbles: true, cancelable: true, dataTransfer: data };
      const y = box.top + box.height * (at === 0 ? 0.2 : 0.8);
      rows[a]!.dispatchEvent(new DragEvent("dragstart", init));
      rows[b]!.dispatchEvent(new DragEvent("dragover", { ...init, clientY: y }));
      rows[b]!.dispatchEvent(new DragEvent("drop", { ...init, clientY: y }));
      rows[a]!.dispatchEvent(new DragEvent("dragend", init));
    },
    from,
    onto,
    fraction,
  );
}

/**
 * The stored playlists and audio, read apart from the player's code: each playlist's name and
 * titles in the written order, and the audio records with their bytes.
 */
function stored(browser: Browser) {
  return inPage<{ lists: Array<[string, string[]]>; audio: number; bytes: number }>(
    browser,
    `const db = await new Promise((ok, fail) => {
       const r = indexedDB.open("rivo-player-db", 4);
       r.onsuccess = () => ok(r.result); r.onerror = () => fail(r.error);
     });
     const read = (store, how) => new Promise((ok, fail) => {
       const r = how(db.transaction(store).objectStore(store));
       r.onsuccess = () => ok(r.result); r.onerror = () => fail(r.error);
     });
     const lists = await read("savedPlaylists", (s) => s.getAll());
     const order = (await read("playlists", (s) => s.get("order:savedPlaylists")))?.ids ?? [];
     lists.sort((a, b) => order.indexOf(a.id) - order.indexOf(b.id));
     const audio = await read("tracks", (s) => s.getAll());
     db.close();
     return {
       lists: lists.map((l) => [l.name, l.tracks.map((t) => t.title)]),
       audio: audio.length,
       bytes: audio.reduce((sum, a) => sum + a.size, 0),
     };`,
  );
}

const TONES = ["Alpha", "Bravo", "Charlie", "Delta"].map((name, i) =>
  wavFile(`${name}.wav`, 2, 440 + 110 * i),
);

describe("shaping saved playlists", () => {
  it("a renamed, reordered playlist with one track removed, and its copy, come back after a restart", async () => {
    const first = await openPlayer(1280, 800);
    const browser = first.browser;
    await click(browser, '[data-nav="playlists"]');
    await pickFiles(browser, "playlists", TONES);
    await until(browser, async () => (await stored(browser)).audio === 4, "audio never stored");
    expect(await textOf(browser, "[data-playlist-card] .card-meta")).toMatch(/^4 tracks/);

    await click(browser, "[data-playlist-edit]");
    await clickButton(browser, "Rename", "[data-playlist-editor]");
    await until(
      browser,
      async () =>
        (await browser.execute(() => document.activeElement?.getAttribute("placeholder"))) ===
        "Enter playlist name...",
      "the name field never took the focus",
    );
    // A blank name is refused with a message; the dialog stays.
    await typeIntoFocus(browser, "   ");
    await clickButton(browser, "Rename", '[data-dialog="rename-playlist"]');
    expect(await textOf(browser, "[data-name-problem]")).toBe("A playlist needs a name.");
    expect(await cardNames(browser)).toEqual(["Playlist 1"]);
    await typeIntoFocus(browser, "  Floor Finals ");
    await browser.execute(() =>
      document.activeElement!.dispatchEvent(
        new KeyboardEvent("keydown", { key: "Enter", bubbles: true }),
      ),
    );
    await until(browser, async () => (await cardNames(browser))[0] === "Floor Finals", "no rename");
    expect(await textOf(browser, '[data-dialog="rename-playlist"]')).toBeNull();

    // Delta dragged to the top of Alpha, then Charlie one step up with its button.
    await dragRow(browser, 3, 0, 0);
    expect(await editRows(browser)).toEqual(["Delta", "Alpha", "Bravo", "Charlie"]);
    await click(browser, '[aria-label="Move Charlie up"]');
    expect(await editRows(browser)).toEqual(["Delta", "Alpha", "Charlie", "Bravo"]);
    // The focus stays with the moved track, so the keyboard can keep moving it.
    await until(
      browser,
      async () =>
        (
          await browser.execute(
            () => document.activeElement?.closest("[data-edit-row]")?.textContent ?? "",
          )
        ).includes("Charlie"),
      "the focus left the moved track",
    );
    await click(browser, '[aria-label="Remove Alpha from Floor Finals"]');
    expect(await editRows(browser)).toEqual(["Delta", "Charlie", "Bravo"]);
    expect(await textOf(browser, "[data-playlist-card] .card-meta")).toMatch(/^3 tracks/);
    await until(browser, async () => (await stored(browser)).audio === 3, "Alpha's audio stayed");
    const before = await stored(browser);

    await clickButton(browser, "Duplicate", "[data-playlist-editor]");
    await until(
      browser,
      async () => (await stored(browser)).lists.length === 2,
      "the copy was never stored",
    );
    await shot(browser, "playlist-edit-wide");
    const after = await stored(browser);
    // The copy shares the stored audio: not one record or byte more.
    expect([after.audio, after.bytes]).toEqual([before.audio, before.bytes]);
    expect(after.lists).toEqual([
      ["Floor Finals", ["Delta", "Charlie", "Bravo"]],
      ["Floor Finals copy", ["Delta", "Charlie", "Bravo"]],
    ]);
    const dataDir = first.dataDir;
    await stopNow(first);

    const again = (await openPlayer(1280, 800, dataDir)).browser;
    await click(again, '[data-nav="playlists"]');
    await until(again, async () => (await cardNames(again)).length === 2, "no playlists back");
    expect(await cardNames(again)).toEqual(["Floor Finals", "Floor Finals copy"]);
    await click(again, "[data-playlist-edit]");
    expect(await editRows(again)).toEqual(["Delta", "Charlie", "Bravo"]);
    // The copy plays from the shared audio.
    await sendToSession(again, "[data-playlist-card]:nth-child(2)");
    await click(again, '[data-nav="player"]');
    expect(await textsOf(again, "[data-playlist-row] .row-title")).toEqual([
      "Floor Finals",
      "Floor Finals copy",
    ]);
    await click(again, "[data-main-button]");
    await until(
      again,
      async () =>
        (await again.execute(() => document.querySelector("[data-main-button]")?.ariaLabel)) ===
        "Pause",
      "the copy never played",
    );
  });

  it("keeps the session queue as a playlist: its order, hidden tracks left out", async () => {
    const { browser } = await openPlayer(1280, 800);
    await queueAsPlaylist(browser, TONES.slice(0, 3));
    await click(browser, "[data-queue-row]:nth-child(2) .queue-hide");
    await click(browser, "[data-queue-save]");
    expect(await textOf(browser, '[data-dialog="save-queue"] .dialog-heading')).toBe(
      "Save as Playlist",
    );
    await until(
      browser,
      async () =>
        (await browser.execute(() => (document.activeElement as HTMLInputElement).value)) ===
        "Playlist 1",
      "the queue's name was not offered",
    );
    await typeIntoFocus(browser, "Session Mix");
    await clickButton(browser, "Save Playlist");
    await until(
      browser,
      async () => (await textsOf(browser, "[data-playlist-row] .row-title")).length === 2,
      "no playlist saved",
    );
    expect(await textsOf(browser, "[data-playlist-row] .row-title")).toEqual([
      "Playlist 1",
      "Session Mix",
    ]);
    await until(
      browser,
      async () => (await stored(browser)).lists[1]?.[1].join() === "Alpha,Charlie",
      "the saved queue was never stored",
    );
    await shot(browser, "playlist-save-queue-wide");

    // The compact layout: the same playlist edited on its card.
    await resizeInner(browser, 800, 900);
    await click(browser, '[data-tab="playlists"]');
    await until(browser, async () => (await cardNames(browser)).length === 2, "no cards");
    expect(await textsOf(browser, "[data-playlist-card] .card-meta")).toEqual([
      expect.stringMatching(/^3 tracks/),
      expect.stringMatching(/^2 tracks/),
    ]);
    await click(browser, "[data-playlist-card]:nth-child(2) [data-playlist-edit]");
    await click(browser, '[aria-label="Remove Alpha from Session Mix"]');
    expect(await editRows(browser)).toEqual(["Charlie"]);
    expect(await textOf(browser, "[data-playlist-card]:nth-child(2) .card-meta")).toMatch(
      /^1 track\b/,
    );
    // Files picked onto the card join its end, through the usual import.
    const id = await browser.execute(() =>
      document.querySelector("[data-playlist-editor]")?.getAttribute("data-playlist-editor"),
    );
    await pickFiles(browser, `playlist-${id}`, [wavFile("Echo.wav", 2), textFile("notes.txt")]);
    await until(browser, async () => (await editRows(browser)).length === 2, "no file added");
    expect(await editRows(browser)).toEqual(["Charlie", "Echo"]);
    expect(await textOf(browser, "[data-import-report]")).toContain("notes.txt (not audio)");
    await until(
      browser,
      async () => (await stored(browser)).lists[1]?.[1].join() === "Charlie,Echo",
      "the added file was never stored",
    );
    await shot(browser, "playlist-edit-compact");
  });
});
