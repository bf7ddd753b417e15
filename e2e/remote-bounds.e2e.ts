// The phone remote's port under a hostile peer on the loopback address: every fault leaves the
// player holding no more open files and memory than a small bound above idle, and a real phone
// pairs at once afterwards. Each test prints its figures ("remote-bounds:") for the record.
import { mkdirSync, rmSync } from "node:fs";
import { join } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { freePort, inPage, startPlayer, type PlayerSession } from "./harness";
import { run, windowBeneath } from "./desktop";
import {
  handshake,
  messageAfter,
  phone,
  switchRemoteOn,
  type Phone,
} from "./fixtures/phone-remote";
import {
  closeCode,
  frame,
  handshakeRequest,
  holding,
  playerPid,
  rawPeer,
  rawPhone,
  settlesNear,
  until,
  write,
  type Holding,
  type RawPeer,
} from "./fixtures/raw-peer";

// Above idle: a few files for WebKit's own comings and goings, and memory the allocator keeps.
const BOUND: Holding = { files: 8, residentMiB: 40 };

let session: PlayerSession | null = null;
let peers: RawPeer[] = [];
let phones: Phone[] = [];

afterEach(async () => {
  for (const p of peers) p.socket.destroy();
  for (const p of phones) p.socket.terminate();
  peers = [];
  phones = [];
  await session?.stop();
  session = null;
});

async function remoteOn() {
  session = await startPlayer();
  const port = await freePort();
  const codes = await switchRemoteOn(session.browser, port);
  const pid = playerPid(session.driverPid);
  return { browser: session.browser, port, codes, pid, idle: holding(pid) };
}

async function peer(port: number, localAddress?: string) {
  const p = await rawPeer(port, localAddress);
  peers.push(p);
  return p;
}

/** Pairs a real phone (a WebSocket client) and waits for its hello. */
async function phonePairs(port: number, code: string) {
  const { phone: p, opened } = phone(port, code);
  phones.push(p);
  await opened;
  await messageAfter(p, 0, (m) => m["type"] === "hello", "the hello");
}

function report(name: string, idle: Holding, worst: Holding, after: Holding) {
  console.log(
    `remote-bounds: ${name}: idle ${idle.files} files ${idle.residentMiB} MiB; ` +
      `worst ${worst.files} files ${worst.residentMiB} MiB; after ${after.files} files ${after.residentMiB} MiB`,
  );
}

/** The player's worst figures while `work` runs. */
async function watching<T>(pid: number, work: () => Promise<T>): Promise<[T, Holding]> {
  let worst = holding(pid);
  const timer = setInterval(() => {
    const now = holding(pid);
    worst = {
      files: Math.max(worst.files, now.files),
      residentMiB: Math.max(worst.residentMiB, now.residentMiB),
    };
  }, 50);
  try {
    return [await work(), worst];
  } finally {
    clearInterval(timer);
  }
}

const statusOf = (p: RawPeer) => p.received().toString("latin1").split("\r\n")[0] ?? "";

describe("the remote's port under a hostile peer", () => {
  it("ends the connection after every refused or plain answer", async () => {
    const { port, codes, pid, idle } = await remoteOn();
    const host = `Host: 127.0.0.1:${port}`;
    const requests = [
      handshakeRequest(port, "0".repeat(32)),
      handshakeRequest(port, codes.control, "http://example.com"),
      handshakeRequest(port, ""),
      `GET / HTTP/1.1\r\n${host}\r\n\r\n`,
      `GET /nothing HTTP/1.1\r\n${host}\r\n\r\n`,
      `POST / HTTP/1.1\r\n${host}\r\nContent-Length: 2\r\n\r\nhi`,
    ];
    const statuses = new Set<string>();
    let unmarked = 0;
    const [kept, worst] = await watching(pid, async () => {
      let keptOpen = 0;
      // Kept-alive requests from a stranger's address; the stranger only closes after a while.
      for (let round = 0; round < 25; round++) {
        const batch = await Promise.all(Array.from({ length: 12 }, () => peer(port, "127.0.0.2")));
        batch.forEach((p, i) => p.socket.write(requests[(round + i) % requests.length]!));
        await Promise.all(
          batch.map((p) => Promise.race([p.ended, new Promise((r) => setTimeout(r, 3000))])),
        );
        for (const p of batch) {
          statuses.add(statusOf(p).slice(0, 12));
          if (!/\r\nConnection: close\r\n/i.test(p.received().toString("latin1"))) unmarked++;
          if (!p.isEnded()) keptOpen++;
          p.socket.destroy();
        }
      }
      return keptOpen;
    });
    const after = await settlesNear(pid, idle, BOUND);
    report(`refused answers (300, ${kept} left open by the player)`, idle, worst, after);
    expect([...statuses].sort()).toEqual(
      ["200", "403", "404", "405", "429"].map((code) => `HTTP/1.1 ${code}`),
    );
    expect(unmarked).toBe(0);
    expect(kept).toBe(0);
    expect(after.files).toBeLessThanOrEqual(idle.files + BOUND.files);
    expect((await fetch(`http://127.0.0.1:${port}/`)).status).toBe(200);
    await phonePairs(port, codes.control);
  }, 300_000);

  it("refuses a body from its headers without reading it", async () => {
    const { port, codes, pid, idle } = await remoteOn();
    const chunk = Buffer.alloc(1 << 20, 120);
    const [sent, worst] = await watching(pid, () =>
      Promise.all(
        Array.from({ length: 3 }, async () => {
          const p = await peer(port);
          p.socket.write(
            `POST / HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nContent-Length: 1073741824\r\n\r\n`,
          );
          // As fast as the player takes it, until it answers or 256 MB went in.
          let bytes = 0;
          while (!p.isEnded() && p.received().length === 0 && bytes < 256 << 20) {
            bytes += chunk.length;
            await write(p, chunk);
          }
          await Promise.race([p.ended, new Promise((r) => setTimeout(r, 5000))]);
          return { bytes, status: statusOf(p), ended: p.isEnded() };
        }),
      ),
    );
    const after = await settlesNear(pid, idle, BOUND);
    report(
      `1 GB bodies (3, ${sent.map((b) => b.bytes >> 20).join("+")} MB sent)`,
      idle,
      worst,
      after,
    );
    for (const one of sent) {
      expect(one.status).toMatch(/^HTTP\/1\.1 413/);
      expect(one.ended).toBe(true);
    }
    const getWithBody = await peer(port);
    getWithBody.socket.write(
      `GET / HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nContent-Length: 5\r\n\r\nhello`,
    );
    await getWithBody.ended;
    expect(statusOf(getWithBody)).toMatch(/^HTTP\/1\.1 400/);
    expect(worst.residentMiB).toBeLessThanOrEqual(idle.residentMiB + BOUND.residentMiB);
    await phonePairs(port, codes.control);
  }, 300_000);

  it("cuts off a phone that sends bad messages and never reads", async () => {
    const { port, codes, pid, idle } = await remoteOn();
    const p = await rawPhone(port, codes.view);
    peers.push(p);
    const withPhone = holding(pid).files;
    p.socket.pause();
    const burst = Buffer.concat(Array.from({ length: 10000 }, () => frame(1, "x")));
    const [, worst] = await watching(pid, async () => {
      for (let i = 0; i < 60 && !p.isEnded(); i++) {
        await write(p, burst);
      }
      // The player lets go of its end once the phone has more than its bound unread; until
      // then (or for 20 s) its memory is watched.
      await until(() => holding(pid).files < withPhone, "the player letting go", 20000).catch(
        () => undefined,
      );
    });
    p.socket.resume();
    await Promise.race([p.ended, new Promise((r) => setTimeout(r, 15000))]);
    const after = await settlesNear(pid, idle, BOUND);
    report(
      `a phone that never reads (600k bad messages, ${p.received().length >> 10} KiB read afterwards)`,
      idle,
      worst,
      after,
    );
    expect(p.isEnded()).toBe(true);
    expect(worst.residentMiB).toBeLessThanOrEqual(idle.residentMiB + BOUND.residentMiB);
    expect(after.files).toBeLessThanOrEqual(idle.files + BOUND.files);
    await phonePairs(port, codes.view);
  }, 300_000);

  it("closes a message that never ends with 1009 as soon as it passes 4 KB", async () => {
    const { port, codes, pid, idle } = await remoteOn();
    const p = await rawPhone(port, codes.control);
    peers.push(p);
    const continuation = frame(0, Buffer.alloc(60 * 1024, 32), false);
    const [sent, worst] = await watching(pid, async () => {
      p.socket.write(frame(1, '{"type":"command","pad":"', false));
      let frames = 0;
      while (!p.isEnded() && closeCode(p.received()) === null && frames < 2000) {
        frames++;
        await write(p, continuation);
      }
      await Promise.race([p.ended, new Promise((r) => setTimeout(r, 5000))]);
      return frames;
    });
    const after = await settlesNear(pid, idle, BOUND);
    report(`a message that never ends (${sent} continuations of 60 KB sent)`, idle, worst, after);
    expect(closeCode(p.received())).toBe(1009);
    expect(p.isEnded()).toBe(true);
    expect(worst.residentMiB).toBeLessThanOrEqual(idle.residentMiB + BOUND.residentMiB);
    await phonePairs(port, codes.control);
  }, 300_000);

  it("times out slow and silent handshakes, and caps the half-open ones", async () => {
    const { port, codes, pid, idle } = await remoteOn();
    const started = Date.now();
    const [{ silent, slow, dripped, length }, worst] = await watching(pid, async () => {
      const silent = await Promise.all(Array.from({ length: 40 }, () => peer(port, "127.0.0.3")));
      // One byte every 0.2 s: a handshake that would take 40 s.
      const slow = await peer(port, "127.0.0.4");
      const request = handshakeRequest(port, codes.control);
      let at = 0;
      const drip = setInterval(() => {
        if (at < request.length && !slow.isEnded()) slow.socket.write(request[at++]!);
      }, 200);
      try {
        // Every one ends by the player's hand; the checks below say which did not.
        await until(
          () => slow.isEnded() && silent.every((p) => p.isEnded()),
          "every slow peer's end",
          // The deadline is 5 s; a loaded machine's loop may take its ticks late.
          30000,
        ).catch(() => undefined);
      } finally {
        clearInterval(drip);
      }
      return { silent, slow, dripped: at, length: request.length };
    });
    const seconds = (Date.now() - started) / 1000;
    const refusedAtOnce = silent.filter((p) => statusOf(p).startsWith("HTTP/1.1 503")).length;
    const timedOut = silent.filter((p) => statusOf(p).startsWith("HTTP/1.1 408")).length;
    const after = await settlesNear(pid, idle, BOUND);
    report(
      `40 silent + 1 slow handshake (${refusedAtOnce} refused at once, ${timedOut} timed out, all ended in ${seconds.toFixed(1)} s)`,
      idle,
      worst,
      after,
    );
    expect(silent.filter((p) => !p.isEnded()).map(statusOf)).toEqual([]);
    expect(statusOf(slow)).toMatch(/^HTTP\/1\.1 408/);
    expect(dripped).toBeLessThan(length);
    expect(refusedAtOnce + timedOut).toBe(40);
    // One address may hold 16 open; every other is refused at once, none left waiting unseen.
    expect(refusedAtOnce).toBe(40 - 16);
    expect(after.files).toBeLessThanOrEqual(idle.files + BOUND.files);
    await phonePairs(port, codes.control);
  }, 300_000);

  it("keeps a locked-out address locked however many others offer wrong codes", async () => {
    const { port, codes } = await remoteOn();
    const tryCode = async (code: string, from: string) => {
      const p = await peer(port, from);
      p.socket.write(handshakeRequest(port, code));
      await p.ended;
      p.socket.destroy();
      return statusOf(p).split(" ")[1];
    };
    for (let i = 0; i < 5; i++) expect(await tryCode("f".repeat(32), "127.0.0.5")).toBe("403");
    for (let i = 0; i < 300; i++) {
      await tryCode("e".repeat(32), `127.0.${10 + Math.floor(i / 250)}.${(i % 250) + 1}`);
    }
    expect(await tryCode(codes.control, "127.0.0.5")).toBe("429");
    expect(await handshake(port, codes.control)).toBe("paired");
  }, 300_000);

  it("applies New Code only once it is kept, and says so in Settings when it cannot be", async () => {
    const { browser, port, codes } = await remoteOn();
    const { phone: paired, opened } = phone(port, codes.control);
    phones.push(paired);
    await opened;
    const kept = join(session!.dataDir, "config", "ruv.ovorodaviz.azediru", "remote.ini");
    // A folder where the file was: the player cannot write remote.ini.
    rmSync(kept);
    mkdirSync(kept);

    await pointerClick(browser, session!.driverPid, ".remote-new-code");
    const error = await settled(browser, "[data-remote-error]", (t) => t !== "");
    expect(error).toContain("could not be kept");
    const address = await settled(browser, "[data-remote-address]", (t) => t !== "");
    expect(address).toContain(`#token=${codes.control}`);
    expect(paired.socket.readyState).toBe(paired.socket.OPEN);
    expect(await handshake(port, codes.control)).toBe("paired");

    rmSync(kept, { recursive: true });
    await pointerClick(browser, session!.driverPid, ".remote-new-code");
    expect((await paired.closed).code).toBe(4001);
    const renewed = await settled(
      browser,
      "[data-remote-address]",
      (t) => t !== "" && !t.endsWith(codes.control),
    );
    expect(await settled(browser, "[data-remote-error]", (t) => t === "")).toBe("");
    const newCode = /#token=([0-9a-f]{32})$/.exec(renewed)?.[1] ?? "";
    expect(await handshake(port, codes.control)).toBe("403");
    expect(await handshake(port, newCode)).toBe("paired");
  }, 300_000);
});

/** The text at `selector` ("" when absent) once `wanted` accepts it. */
async function settled(
  browser: WebdriverIO.Browser,
  selector: string,
  wanted: (text: string) => boolean,
): Promise<string> {
  let text = "";
  await browser.waitUntil(
    async () =>
      wanted(
        (text = await browser.execute(
          (s: string) => document.querySelector(s)?.textContent ?? "",
          selector,
        )),
      ),
    { timeout: 10000, interval: 50, timeoutMsg: `${selector} never settled; last "${text}"` },
  );
  return text;
}

/** A real pointer click on an element's centre, through X. */
async function pointerClick(browser: WebdriverIO.Browser, driverPid: number, selector: string) {
  const window = await windowBeneath(driverPid);
  await run("xdotool", ["windowraise", window]);
  // Where the page's top-left corner is in the window, from where the page sees the pointer.
  await browser.execute(() => {
    delete document.documentElement.dataset["pointer"];
    addEventListener("mousemove", (e) => {
      document.documentElement.dataset["pointer"] = `${e.clientX},${e.clientY}`;
    });
  });
  await run("xdotool", ["mousemove", "--window", window, "290", "290"]);
  await run("xdotool", ["mousemove", "--window", window, "300", "300"]);
  const seen = await settled(browser, "html", () => true).then(() =>
    browser.waitUntil(
      () => browser.execute(() => document.documentElement.dataset["pointer"] ?? ""),
      { timeout: 10000, interval: 50, timeoutMsg: "the page never saw the pointer" },
    ),
  );
  const [x, y] = seen.split(",").map(Number);
  const box = await inPage<{ x: number; y: number }>(
    browser,
    `const element = document.querySelector('${selector}');
     element.scrollIntoView({ block: "center" });
     const r = element.getBoundingClientRect();
     return { x: r.x + r.width / 2, y: r.y + r.height / 2 };`,
  );
  const at = [300 - x! + box.x, 300 - y! + box.y].map((v) => String(Math.round(v)));
  await run("xdotool", ["mousemove", "--window", window, at[0]!, at[1]!, "click", "1"]);
}
