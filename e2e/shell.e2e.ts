import { spawnSync } from "node:child_process";
import { setTimeout as sleep } from "node:timers/promises";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import {
  inPage,
  newDataDir,
  ORIGIN,
  PRODUCT_BINARY,
  STORAGE_PROBE_BINARY,
  startPlayer,
  type PlayerSession,
} from "./harness";
import { launch, pressUntilExit, waitForPixel } from "./desktop";

describe("the window", () => {
  let player: PlayerSession;
  beforeAll(async () => {
    player = await startPlayer();
  });
  afterAll(() => player?.stop());

  it("opens the start page at the root of the private origin, 800 × 600 inside", async () => {
    const page = await player.browser.execute(() => ({
      href: location.href,
      width: innerWidth,
      height: innerHeight,
      secure: isSecureContext,
    }));
    expect(page).toEqual({ href: `${ORIGIN}/`, width: 800, height: 600, secure: true });
  });

  it("serves page files with their fallbacks, as the page sees them through fetch", async () => {
    const answers = await inPage<Record<string, unknown>[]>(
      player.browser,
      `
      const start = await (await fetch("/index.html")).text();
      const login = await (await fetch("/login.html")).text();
      const paths = ["/", "/login", "/login/", "/login?x=1#y", "/log%69n", "/no-such-page",
        "/no-such.txt", "/INDEX.HTML", "/manifest.json", "/login.txt"];
      const rows = [];
      for (const path of paths) {
        const reply = await fetch(path);
        const body = await reply.text();
        rows.push({
          path,
          status: reply.status,
          type: reply.headers.get("content-type"),
          cors: reply.headers.get("access-control-allow-origin"),
          is: body === start ? "start" : body === login ? "login" : "other",
        });
      }
      return rows;
      `,
    );
    const row = (path: string) => answers.find((a) => a["path"] === path);
    for (const path of ["/", "/no-such-page", "/no-such.txt", "/INDEX.HTML"]) {
      expect(row(path)).toMatchObject({ status: 200, type: "text/html", is: "start" });
    }
    for (const path of ["/login", "/login/", "/login?x=1#y", "/log%69n"]) {
      expect(row(path)).toMatchObject({ status: 200, type: "text/html", is: "login" });
    }
    expect(row("/manifest.json")).toMatchObject({ status: 200, type: "application/json" });
    expect(row("/login.txt")).toMatchObject({ status: 200, type: "text/plain" });
    expect(new Set(answers.map((a) => a["cors"]))).toEqual(new Set([ORIGIN]));
  });
});

describe("storage", () => {
  const openNotes = `
    const db = await new Promise((ok, fail) => {
      const open = indexedDB.open("restart-check", 1);
      open.onupgradeneeded = () => open.result.createObjectStore("notes", { keyPath: "id" });
      open.onsuccess = () => ok(open.result);
      open.onerror = () => fail(open.error);
    });`;

  it("keeps what the page wrote to IndexedDB, files included, across a restart", async () => {
    const dataDir = newDataDir();
    const first = await startPlayer({ dataDir });
    await inPage(
      first.browser,
      `${openNotes}
      await new Promise((ok, fail) => {
        const tx = db.transaction("notes", "readwrite");
        const file = new File([new Uint8Array([1, 2, 3])], "tone.wav", { type: "audio/wav" });
        tx.objectStore("notes").put({ id: "a", file });
        tx.oncomplete = ok;
        tx.onerror = () => fail(tx.error);
      });
      db.close();`,
    );
    await first.stop();

    const readNote = `${openNotes}
      const note = await new Promise((ok, fail) => {
        const get = db.transaction("notes").objectStore("notes").get("a");
        get.onsuccess = () => ok(get.result);
        get.onerror = () => fail(get.error);
      });
      if (!note) return null;
      const bytes = Array.from(new Uint8Array(await note.file.arrayBuffer()));
      return { name: note.file.name, type: note.file.type, bytes };`;
    const second = await startPlayer({ dataDir });
    const note = await inPage(second.browser, readNote);
    await second.stop();
    expect(note).toEqual({ name: "tone.wav", type: "audio/wav", bytes: [1, 2, 3] });

    const fresh = await startPlayer();
    const nothing = await inPage(fresh.browser, readNote);
    await fresh.stop();
    expect(nothing).toBeNull();
  });

  // The product's own store, not the test build's: a page that paints what it read back.
  it("keeps the product's database, files included, across a restart", async () => {
    // The probe page paints blue on its first start and green once it reads an earlier write.
    const dataDir = newDataDir();
    const colours: string[] = [];
    for (let start = 0; start < 2; start++) {
      const probe = await launch(STORAGE_PROBE_BINARY, dataDir);
      const painted = (c: string) => ["#0000ff", "#00ff00", "#ff0000"].includes(c);
      colours.push(await waitForPixel(probe, 400, 300, painted));
      expect(await pressUntilExit(probe, "ctrl+q")).toBe(0);
    }
    expect(colours).toEqual(["#0000ff", "#00ff00"]);
  });
});

describe("the product executable", () => {
  it.each([
    ["Close Window", "ctrl+w"],
    ["Quit", "ctrl+q"],
  ])("ends with status 0 on %s (%s)", async (_item, key) => {
    const player = await launch(PRODUCT_BINARY, newDataDir());
    // The page has painted: dark where the toolkit alone leaves the window light (and not the
    // empty screen's pure black).
    const dark = (c: string) =>
      c !== "#000000" && /^#[0-3][0-9a-f][0-3][0-9a-f][0-3][0-9a-f]$/.test(c);
    await waitForPixel(player, 10, 300, dark);
    expect(await pressUntilExit(player, key)).toBe(0);
  });

  it("allows no WebDriver session", async () => {
    // The automation build answers WebDriver; the product never does, so the driver gives up.
    const attempt = startPlayer({ binary: PRODUCT_BINARY }).then(
      async (player) => {
        await player.stop();
        return "started";
      },
      () => "refused",
    );
    const outcome = await Promise.race([attempt, sleep(20000).then(() => "no session")]);
    spawnSync("pkill", ["-f", `^${PRODUCT_BINARY} --automation`]);
    expect(outcome).not.toBe("started");
  });
});
