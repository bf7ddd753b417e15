// The window is closed to the outside: no browser menu or reload keys, no navigation away from the
// page origin (a clicked web link goes to the system browser), no fetch beyond the policy, and no
// GTK inspector on its keys. Pointer and keys go through the X server; the test build records what
// the shell decided (RIVO_SHELL_RECORD), so the tests know when a decision has been made.
import {
  chmodSync,
  mkdirSync,
  readdirSync,
  readFileSync,
  readlinkSync,
  writeFileSync,
} from "node:fs";
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launch, pressKey, pressUntilExit, run, waitForPixel } from "./desktop";
import {
  AUTOMATION_BINARY,
  inPage,
  newDataDir,
  ORIGIN,
  PRODUCT_BINARY,
  startPlayer,
  type PlayerSession,
} from "./harness";

/** The visible X windows of process `pid`: its window, and any menu or other window it opens. */
async function windowsOf(pid: number): Promise<string[]> {
  const found = await run("xdotool", ["search", "--onlyvisible", "--pid", String(pid)]);
  return found.split("\n").filter(Boolean);
}

/** The player process WebKitWebDriver started. */
function playerPid(driverPid: number): number {
  for (const entry of readdirSync("/proc")) {
    const pid = Number(entry);
    if (!Number.isInteger(pid)) continue;
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (parent === driverPid && readlinkSync(`/proc/${pid}/exe`) === AUTOMATION_BINARY) {
        return pid;
      }
    } catch {
      // gone, or not ours to read
    }
  }
  throw new Error("no player process under the driver");
}

function readText(path: string): string {
  try {
    return readFileSync(path, "utf8");
  } catch {
    return "";
  }
}

/** Whether the page has left the start address, or the local service was reached. */
async function leftThePlayer(): Promise<boolean> {
  const href = await browser.execute(() => location.href).catch(() => "");
  return hits.length > 0 || href !== `${ORIGIN}/`;
}

/** What the test build recorded: one line per context menu or refused navigation. */
class ShellRecord {
  private seen = 0;
  constructor(readonly path: string) {
    writeFileSync(path, "");
  }
  private lines(): string[] {
    return readFileSync(this.path, "utf8").split("\n").filter(Boolean);
  }
  /**
   * The next line recorded after the last one taken, or "" when `instead` comes true first (what
   * the shell should have prevented has happened).
   */
  async next(browser: WebdriverIO.Browser, instead = async () => false): Promise<string> {
    let happened = false;
    await browser.waitUntil(
      async () => this.lines().length > this.seen || (happened = await instead()),
      { timeout: 10000, interval: 50, timeoutMsg: "the shell recorded nothing" },
    );
    return happened ? "" : this.lines()[this.seen++]!;
  }
}

const record = new ShellRecord(join(newDataDir(), "shell-record.txt"));
let player: PlayerSession;
let browser: WebdriverIO.Browser;
let pid: number;
let window: string;
/** Where the page's (0, 0) is inside the X window: below the header bar, inside the frame. */
let origin: { x: number; y: number };

// A stand-in for the system browser: the desktop's default handler of web addresses, which only
// notes what it was asked to open.
const dataDir = newDataDir();
const opened = join(dataDir, "opened.txt");
function installBrowser(): void {
  const script = join(dataDir, "browser.sh");
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`);
  chmodSync(script, 0o755);
  mkdirSync(join(dataDir, "data/applications"), { recursive: true });
  mkdirSync(join(dataDir, "config"), { recursive: true });
  writeFileSync(
    join(dataDir, "data/applications/rivo-test-browser.desktop"),
    [
      "[Desktop Entry]",
      "Type=Application",
      "Name=Test Browser",
      `Exec=${script} %u`,
      "MimeType=x-scheme-handler/http;x-scheme-handler/https;",
      "",
    ].join("\n"),
  );
  writeFileSync(
    join(dataDir, "config/mimeapps.list"),
    [
      "[Default Applications]",
      "x-scheme-handler/http=rivo-test-browser.desktop",
      "x-scheme-handler/https=rivo-test-browser.desktop",
      "",
    ].join("\n"),
  );
}

/** A local service the page must not reach; it counts every request it gets. */
let server: Server;
let hits: string[] = [];
let service = "";

/** A fresh load of `path`: the old document is marked, so its end can be told apart. */
async function openPath(path: string): Promise<void> {
  await browser.execute((target: string) => {
    document.documentElement.dataset["leaving"] = "yes";
    location.assign(target);
  }, path);
  const arrived = () =>
    location.pathname +
    " " +
    document.readyState +
    " " +
    (document.documentElement.dataset["leaving"] ?? "new");
  await browser.waitUntil(
    async () => (await browser.execute(arrived).catch(() => "")) === `${path} complete new`,
    { timeout: 10000, interval: 50, timeoutMsg: `the page did not reach ${path}` },
  );
}

/** Finds where the page sits in the X window from where the page sees the pointer. */
async function measureOrigin(): Promise<{ x: number; y: number }> {
  await browser.execute(() => {
    document.documentElement.dataset["pointer"] = "";
    addEventListener("mousemove", (e) => {
      document.documentElement.dataset["pointer"] = `${e.clientX},${e.clientY}`;
    });
  });
  await run("xdotool", ["mousemove", "--window", window, "200", "250"]);
  let seen = "";
  await browser.waitUntil(
    async () =>
      (seen = await browser.execute(() => document.documentElement.dataset["pointer"] ?? "")) !==
      "",
    { timeout: 10000, interval: 50, timeoutMsg: "the page saw no pointer" },
  );
  const [x, y] = seen.split(",").map(Number);
  return { x: 200 - x!, y: 250 - y! };
}

async function rightClick(at: { x: number; y: number }): Promise<void> {
  const x = String(Math.round(origin.x + at.x));
  const y = String(Math.round(origin.y + at.y));
  await run("xdotool", ["mousemove", "--window", window, x, y, "click", "3"]);
}

async function leftClick(at: { x: number; y: number }): Promise<void> {
  const x = String(Math.round(origin.x + at.x));
  const y = String(Math.round(origin.y + at.y));
  await run("xdotool", ["mousemove", "--window", window, x, y, "click", "1"]);
}

describe("the test build", () => {
  beforeAll(async () => {
    installBrowser();
    server = createServer((request, response) => {
      hits.push(request.url ?? "");
      response.end("<p>a local service</p>");
    });
    await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
    service = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;

    process.env["RIVO_SHELL_RECORD"] = record.path;
    player = await startPlayer({ dataDir });
    delete process.env["RIVO_SHELL_RECORD"];
    browser = player.browser;
    pid = playerPid(player.driverPid);
    const windows = await windowsOf(pid);
    expect(windows).toHaveLength(1);
    window = windows[0]!;
    origin = await measureOrigin();
  });

  afterAll(async () => {
    await player?.stop();
    await new Promise((done) => server?.close(done));
  });

  describe("the context menu", () => {
    // Each case puts the pointer somewhere, names items WebKit offers there that must go, and
    // says what the menu shows.
    const cases = [
      {
        where: "the player page",
        path: "/",
        gone: ["back", "forward", "stop", "reload"],
        shown: "nothing",
        locate: `const e = document.elementFromPoint(innerWidth / 2, innerHeight / 2);
        if (e.closest("a, input, textarea, [contenteditable]")) throw new Error("not plain");
        return { x: innerWidth / 2, y: innerHeight / 2 };`,
      },
      {
        where: "a link",
        path: "/login",
        gone: ["open-link", "open-link-in-new-window"],
        shown: "nothing",
        locate: `const r = document.querySelector('a[href="/signup"]').getBoundingClientRect();
        return { x: r.x + r.width / 2, y: r.y + r.height / 2 };`,
      },
      {
        where: "selected text",
        path: "/login",
        gone: [],
        shown: "copy",
        locate: `const h = document.querySelector("h1, h2");
        const range = document.createRange();
        range.selectNodeContents(h);
        getSelection().removeAllRanges();
        getSelection().addRange(range);
        const r = range.getClientRects()[0];
        return { x: r.x + Math.min(r.width / 2, 20), y: r.y + r.height / 2 };`,
      },
      {
        where: "the e-mail field",
        path: "/login",
        gone: [],
        shown: "cut copy paste",
        locate: `const r = document.getElementById("email").getBoundingClientRect();
        return { x: r.x + r.width / 2, y: r.y + r.height / 2 };`,
      },
    ];

    it.each(cases)("on $where ($path) shows $shown", async ({ path, gone, shown, locate }) => {
      await openPath(path);
      const point = await inPage<{ x: number; y: number }>(browser, locate);
      await rightClick(point);
      // Every right-click is recorded, menu or not; a menu opened past the shell never is, and
      // times out here. (A window count would race the previous case's closing menu.)
      const line = await record.next(browser);
      expect(line).toMatch(/^menu: /);
      const [offered, kept] = line.replace(/^menu: /, "").split(" | shown: ") as [string, string];
      const offeredItems = offered.split(" ");
      for (const item of gone) expect(offeredItems).toContain(item);
      if (shown === "nothing") {
        expect(kept).toBe("nothing");
        // A page round trip later, the toolkit would have mapped a menu: none is there.
        await browser.execute(() => document.readyState);
        expect(await windowsOf(pid)).toHaveLength(1);
        return;
      }
      const items = kept.split(" ");
      for (const item of shown.split(" ")) expect(items).toContain(item);
      for (const item of ["back", "forward", "stop", "reload", "open-link"]) {
        expect(items).not.toContain(item);
      }
      // The menu is a surface of its own on the X server; Escape closes it.
      await browser.waitUntil(async () => (await windowsOf(pid)).length === 2, {
        timeout: 10000,
        interval: 100,
        timeoutMsg: "no menu opened",
      });
      await run("xdotool", ["key", "Escape"]);
      await browser.waitUntil(async () => (await windowsOf(pid)).length === 1, {
        timeout: 10000,
        interval: 100,
        timeoutMsg: "the menu stayed open",
      });
    });
  });

  describe("reload keys", () => {
    it("leave the page as it is: F5, Ctrl+R and Ctrl+Shift+R reach the page and reload nothing", async () => {
      await openPath("/");
      // A mark only this document holds: a reload, even one a few milliseconds after the keys,
      // starts a document without it. (The time origin is not exact to the millisecond.)
      await browser.execute(() => {
        (window as unknown as { stayed?: boolean }).stayed = true;
        document.documentElement.dataset["keys"] = "";
        addEventListener("keydown", (e) => {
          if (e.key === "Shift" || e.key === "Control") return;
          document.documentElement.dataset["keys"] += `${e.ctrlKey ? "ctrl+" : ""}${e.key} `;
        });
      });
      for (const key of ["F5", "ctrl+r", "ctrl+shift+r"]) {
        await run("xdotool", ["windowfocus", window]);
        await run("xdotool", ["key", "--clearmodifiers", key]);
      }
      // A reload would drop the listener and its notes before the last key arrived.
      let keys = "";
      await browser.waitUntil(
        async () =>
          (keys = await browser
            .execute(() => document.documentElement.dataset["keys"] ?? "")
            .catch(() => ""))
            .trim()
            .split(" ").length === 3,
        { timeout: 10000, interval: 50, timeoutMsg: "the keys never all reached the page" },
      );
      expect(keys.trim().toLowerCase()).toBe("f5 ctrl+r ctrl+r");
      await browser.pause(500);
      expect(
        await browser.execute(() => (window as unknown as { stayed?: boolean }).stayed ?? false),
      ).toBe(true);
    });
  });

  describe("navigation", () => {
    it.each([
      ["location =", (to: string) => `location = ${JSON.stringify(to)};`],
      ["location.replace", (to: string) => `location.replace(${JSON.stringify(to)});`],
      [
        "a script's link click",
        (to: string) => `const a = document.createElement("a");
       a.href = ${JSON.stringify(to)}; document.body.append(a); a.click(); a.remove();`,
      ],
    ])("by %s to a local service is refused, and the player stays", async (_how, navigate) => {
      await openPath("/");
      hits = [];
      const target = `${service}/away`;
      await inPage(browser, navigate(target));
      expect(await record.next(browser, leftThePlayer)).toBe(`navigation: ${target} -> refused`);
      expect(await browser.execute(() => location.href)).toBe(`${ORIGIN}/`);
      expect(hits).toEqual([]);
    });

    it.each([
      ["in the window", ""],
      ["in a new window", "_blank"],
    ])("a web link the user clicks %s opens in the system browser", async (_how, target) => {
      await openPath("/");
      hits = [];
      const address = `${service}/help${target}`;
      const point = await inPage<{ x: number; y: number }>(
        browser,
        `const a = document.createElement("a");
       a.href = ${JSON.stringify(address)};
       a.target = ${JSON.stringify(target)};
       a.textContent = "Help";
       a.style.cssText = "position:fixed;left:40px;top:40px;padding:20px;z-index:99999;background:#fff";
       document.body.append(a);
       const r = a.getBoundingClientRect();
       return { x: r.x + r.width / 2, y: r.y + r.height / 2 };`,
      );
      await leftClick(point);
      expect(await record.next(browser, leftThePlayer)).toBe(`navigation: ${address} -> browser`);
      await browser.waitUntil(async () => readText(opened).includes(address), {
        timeout: 10000,
        interval: 100,
        timeoutMsg: "the system browser was not asked to open the link",
      });
      expect(await browser.execute(() => location.href)).toBe(`${ORIGIN}/`);
      expect(hits).toEqual([]);
    });
  });

  describe("the content security policy", () => {
    it("refuses a fetch to a local service, an injected inline script and style sheet", async () => {
      await openPath("/");
      hits = [];
      const outcome = await inPage<Record<string, unknown>>(
        browser,
        `const violations = [];
       document.addEventListener("securitypolicyviolation", (e) =>
         violations.push(e.effectiveDirective + " " + e.blockedURI));
       let fetched;
       try {
         await fetch(${JSON.stringify(`${service}/probe`)});
         fetched = "answered";
       } catch (error) {
         fetched = "refused";
       }
       const script = document.createElement("script");
       script.textContent = "document.documentElement.dataset.inline = 'ran'";
       document.head.append(script);
       const style = document.createElement("style");
       style.textContent = "html { --injected: yes; }";
       document.head.append(style);
       const styled = getComputedStyle(document.documentElement).getPropertyValue("--injected");
       // The page's own files still load.
       const own = (await fetch("/manifest.json")).status;
       // Violations are reported in tasks of their own.
       while (violations.length < 3) await new Promise((r) => setTimeout(r, 10));
       return { fetched, own, inline: document.documentElement.dataset.inline ?? "blocked",
                style: styled.trim() || "blocked",
                violations: violations.map((v) => v.split(" ")[0]).sort() };`,
      );
      expect(outcome).toEqual({
        fetched: "refused",
        own: 200,
        inline: "blocked",
        style: "blocked",
        violations: ["connect-src", "script-src-elem", "style-src-elem"],
      });
      expect(hits).toEqual([]);
    });
  });
});

// Alone on the screen: no other player window to tell its window apart from.
describe("the product executable", () => {
  it("opens no GTK inspector on Ctrl+Shift+I or Ctrl+Shift+D", async () => {
    const product = await launch(PRODUCT_BINARY, newDataDir());
    const dark = (c: string) =>
      c !== "#000000" && /^#[0-3][0-9a-f][0-3][0-9a-f][0-3][0-9a-f]$/.test(c);
    await waitForPixel(product, 10, 300, dark);
    const pid = product.child.pid!;
    // On a busy machine the window may take a moment to count as visible.
    let windows: string[] = [];
    for (let attempt = 0; attempt < 50 && windows.length === 0; attempt++) {
      windows = await windowsOf(pid);
      if (windows.length === 0) await new Promise((r) => setTimeout(r, 100));
    }
    expect(windows).toHaveLength(1);
    await pressKey(product, "ctrl+shift+i");
    await pressKey(product, "ctrl+shift+d");
    // The toolkit handles events in order: once it has drawn the window grown by a later resize,
    // it has handled the keys, and an inspector they opened would be on the screen.
    await run("xdotool", ["windowsize", product.window, "1000", "800"]);
    const drawn = (c: string) => c !== "" && c !== "#000000";
    expect(drawn(await waitForPixel(product, 980, 780, drawn))).toBe(true);
    expect(await windowsOf(pid)).toHaveLength(1);
    expect(await pressUntilExit(product, "ctrl+q")).toBe(0);
  });
});
