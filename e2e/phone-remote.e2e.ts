// The phone remote's port, as a phone on the network meets it: a WebSocket client on the loopback
// address pairs with the codes the settings show, and every stranger is refused.
import { afterEach, describe, expect, it } from "vitest";
import { freePort, inPage, startPlayer, type PlayerSession } from "./harness";
import { click, queueAsPlaylist } from "./fixtures/page";
import {
  command,
  handshake,
  messageAfter,
  openSettings,
  phone,
  switchRemoteOn,
  type Phone,
} from "./fixtures/phone-remote";
import { startsAtOnce } from "./fixtures/settings";
import { wavFile } from "./fixtures/wav";
import { resizeInner } from "./fixtures/window";

type Browser = WebdriverIO.Browser;

let session: PlayerSession | null = null;
let phones: Phone[] = [];

afterEach(async () => {
  for (const p of phones) p.socket.terminate();
  phones = [];
  await session?.stop();
  session = null;
});

async function openWithTones(): Promise<Browser> {
  session = await startPlayer();
  const { browser } = session;
  await startsAtOnce(browser);
  await resizeInner(browser, 1280, 800);
  await queueAsPlaylist(browser, [wavFile("Beam.wav", 60), wavFile("Floor.wav", 60, 660)]);
  return browser;
}

async function paired(port: number, code: string): Promise<Phone> {
  const { phone: p, opened } = phone(port, code);
  phones.push(p);
  await opened;
  await messageAfter(p, 0, (m) => m["type"] === "hello", "the hello");
  return p;
}

const get = (port: number, path: string) =>
  fetch(`http://127.0.0.1:${port}${path}`).then(async (r) => ({
    status: r.status,
    type: r.headers.get("content-type") ?? "",
    text: await r.text(),
  }));

const dialogsOpen = (browser: Browser) =>
  browser.execute(() => document.querySelectorAll(".dialog-layer [data-dialog]").length);

describe("the phone remote's port", () => {
  it("serves the phone page alone and refuses every stranger", async () => {
    const browser = await openWithTones();
    const port = await freePort();
    // Off by default: nothing listens until the coach switches it on.
    await expect(get(port, "/")).rejects.toThrow();
    const codes = await switchRemoteOn(browser, port);

    const page = await get(port, "/");
    expect(page.status).toBe(200);
    expect(page.type).toContain("text/html");
    expect(page.text).toContain("RIVO Remote");
    const script = /src="(\/assets\/[^"]+\.js)"/.exec(page.text)?.[1];
    expect(script).toBeDefined();
    expect((await get(port, script!)).status).toBe(200);
    for (const path of ["/login", "/remote/index.html", "/_app/static/", "/favicon.ico", "/ws/x"]) {
      expect((await get(port, path)).status, path).toBe(404);
    }

    expect(await handshake(port, null)).toBe("403");
    expect(await handshake(port, "0".repeat(32))).toBe("403");
    expect(await handshake(port, codes.control, "http://example.com")).toBe("403");
    expect(await handshake(port, codes.control, `http://localhost:${port}`)).toBe("403");

    const control = await paired(port, codes.control);
    expect(control.messages[0]).toEqual({ type: "hello", protocol: 1, control: true });
    const state = await messageAfter(control, 0, (m) => m["type"] === "state", "a state");
    expect(state).toMatchObject({ status: "paused", title: "Beam", round: 1, rounds: 1 });
    expect(state["next"]).toMatchObject({ title: "Floor" });

    expect(await command(control, "eject", 1)).toMatchObject({
      type: "error",
      error: "unknown-command",
    });
    expect(await command(control, "pause');location='x", 2)).toMatchObject({
      error: "unknown-command",
    });

    // A flood: five a second are answered, the rest refused.
    const from = control.messages.length;
    for (let id = 100; id < 110; id++) {
      control.socket.send(JSON.stringify({ type: "command", command: "pause", id }));
    }
    const answers = await Promise.all(
      Array.from({ length: 10 }, (_, i) =>
        messageAfter(control, from, (m) => m["id"] === 100 + i, `answer ${i}`),
      ),
    );
    const refused = answers.filter((a) => a["error"] === "too-many-commands").length;
    expect(refused).toBeGreaterThanOrEqual(5);
    expect(answers.filter((a) => a["outcome"] === "ignored").length).toBe(10 - refused);

    const viewer = await paired(port, codes.view);
    expect(viewer.messages[0]).toMatchObject({ control: false });
    expect(await command(viewer, "start", 3)).toMatchObject({ error: "view-only" });

    // Over 4 KB closes the phone's channel.
    control.socket.send(
      JSON.stringify({ type: "command", command: "pause", pad: "x".repeat(5000) }),
    );
    expect((await control.closed).code).toBe(1009);

    // Eight phones at once, and no ninth.
    for (let i = phones.length; i < 8; i++) await paired(port, codes.view);
    const open = phones.filter((p) => p.socket.readyState === p.socket.OPEN).length;
    expect(open).toBe(7);
    await paired(port, codes.view);
    expect(await handshake(port, codes.view)).toBe("503");

    // Five wrong codes from one address (two above), and then even the right one waits.
    for (let i = 0; i < 3; i++) expect(await handshake(port, "f".repeat(32))).toBe("403");
    expect(await handshake(port, codes.control)).toBe("429");
    expect(await dialogsOpen(browser)).toBe(0);
  }, 300_000);

  it("a control code's pause pauses the routine at once; New Code and the switch end every phone", async () => {
    const browser = await openWithTones();
    const port = await freePort();
    const codes = await switchRemoteOn(browser, port);
    const p = await paired(port, codes.control);

    expect(await command(p, "start", 1)).toMatchObject({ type: "result", outcome: "done" });
    await messageAfter(p, 0, (m) => m["status"] === "playing", "playing");
    const from = p.messages.length;
    expect(await command(p, "pause", 2)).toMatchObject({ outcome: "done" });
    await messageAfter(p, from, (m) => m["status"] === "paused", "paused");
    // The phone asked already: the laptop raises no dialog.
    expect(await dialogsOpen(browser)).toBe(0);

    // The page's own scripts never see the shell's handlers.
    expect(
      await inPage<string[]>(
        browser,
        `const handlers = window.webkit?.messageHandlers;
         return ["bridge", "remoteState", "remoteSettings"].map((name) => typeof handlers?.[name]);`,
      ),
    ).toEqual(["undefined", "undefined", "undefined"]);

    // New Code: the paired phone is closed and its code refused.
    await click(browser, ".remote-new-code");
    expect((await p.closed).code).toBe(4001);
    expect(await handshake(port, codes.control)).toBe("403");

    // Switched off: the port is closed.
    await click(browser, '[data-setting="phoneRemote"] [role="switch"]');
    await browser.waitUntil(
      () => browser.execute(() => !document.querySelector("[data-remote-address]")),
      { timeout: 10000, interval: 50, timeoutMsg: "the address stayed" },
    );
    await expect(get(port, "/")).rejects.toThrow();
  }, 300_000);

  it("keeps the port and the codes across a restart, and starts with the remote off (compact)", async () => {
    // The compact layout's Settings tab has the same card.
    session = await startPlayer();
    await resizeInner(session.browser, 700, 900);
    const port = await freePort();
    const codes = await switchRemoteOn(session.browser, port);
    const dataDir = session.dataDir;
    await session.stop();

    session = await startPlayer({ dataDir });
    const { browser } = session;
    await resizeInner(browser, 700, 900);
    await expect(get(port, "/")).rejects.toThrow();
    await openSettings(browser);
    await browser.waitUntil(
      async () =>
        (await browser.execute(
          () => document.querySelector<HTMLInputElement>("[data-remote-port]")?.value,
        )) === String(port),
      { timeout: 10000, interval: 50, timeoutMsg: "the kept port never showed" },
    );
    await click(browser, '[data-setting="phoneRemote"] [role="switch"]');
    await browser.waitUntil(
      async () =>
        (
          await browser.execute(
            () => document.querySelector("[data-remote-address]")?.textContent ?? "",
          )
        ).endsWith(`:${port}/#token=${codes.control}`),
      { timeout: 10000, interval: 50, timeoutMsg: "the kept control code never showed" },
    );
    expect(await handshake(port, codes.view)).toBe("paired");
  }, 300_000);
});
