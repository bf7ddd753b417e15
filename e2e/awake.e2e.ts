// Awake while it matters: the desktop's session manager and login manager stood in by
// python3-dbusmock on buses of the test's own. While a session runs the player holds GTK's
// application inhibit (suspend and idle) and a sleep delay lock; Escape lets both go; a sleep
// announced by the login manager pauses the session, and on waking the screens say why.
import { afterEach, describe, expect, it } from "vitest";
import { windowBeneath, run } from "./desktop";
import { queueAsPlaylist, isPlaying, waitForText, textOf } from "./fixtures/page";
import { startsAtOnce } from "./fixtures/settings";
import {
  mockLoginManager,
  mockSessionManager,
  startBus,
  stopBuses,
  type Mock,
} from "./fixtures/test-buses";
import { wavFile } from "./fixtures/wav";
import { resizeInner } from "./fixtures/window";
import { startPlayer, type PlayerSession } from "./harness";

let session: PlayerSession | null = null;

afterEach(async () => {
  await session?.stop();
  session = null;
  stopBuses();
});

const MOCK = "org.freedesktop.DBus.Mock";
const SM = ["org.gnome.SessionManager", "/org/gnome/SessionManager"] as const;
const LOGIN = ["org.freedesktop.login1", "/org/freedesktop/login1"] as const;

/** The session manager's recorded calls of `method`, as gdbus prints them. */
async function calls(sm: Mock, method: string): Promise<string[]> {
  const text = await sm.call(...SM, `${MOCK}.GetMethodCalls`, method);
  // Each call is "(timestamp, [args…])"; gdbus names the type of the first one only.
  return [...text.matchAll(/\((?:uint64 )?\d+, \[([^\]]*)\]\)/g)].map((m) => m[1]!);
}

async function inhibitors(login: Mock): Promise<string> {
  return login.call(...LOGIN, "org.freedesktop.login1.Manager.ListInhibitors");
}

async function key(window: string, name: string): Promise<void> {
  await run("xdotool", ["windowfocus", window]);
  await run("xdotool", ["key", "--clearmodifiers", name]);
}

async function until(
  browser: WebdriverIO.Browser,
  check: () => Promise<boolean>,
  timeoutMsg: string,
): Promise<void> {
  await browser.waitUntil(check, { timeout: 20000, interval: 100, timeoutMsg });
}

describe("awake through a session", () => {
  it("holds the inhibit while the session runs, and a sleep pauses it with a word on waking", async () => {
    const sessionBus = await startBus();
    const systemBus = await startBus();
    const sm = await mockSessionManager(sessionBus);
    const login = await mockLoginManager(systemBus);
    session = await startPlayer({
      env: {
        DBUS_SESSION_BUS_ADDRESS: sessionBus.address,
        DBUS_SYSTEM_BUS_ADDRESS: systemBus.address,
      },
    });
    const { browser } = session;
    await resizeInner(browser, 1280, 800);
    await startsAtOnce(browser);
    await queueAsPlaylist(browser, [wavFile("Floor.wav", 60), wavFile("Beam.wav", 60, 660)]);
    const window = await windowBeneath(session.driverPid);
    expect(window).not.toBe("");
    expect(await calls(sm, "Inhibit")).toEqual([]);

    await key(window, "Page_Down");
    await until(browser, () => isPlaying(browser), "Page Down never started the session");
    await until(browser, async () => (await calls(sm, "Inhibit")).length === 1, "no inhibit");
    const [inhibit] = await calls(sm, "Inhibit");
    // GTK's suspend (4) and idle (8) flags, with the reason a coach reads in the desktop's list.
    expect(inhibit).toContain("'A training session is running'");
    expect(inhibit).toMatch(/<uint32 12>$/);
    await until(
      browser,
      async () => (await inhibitors(login)).includes("'delay'"),
      "no delay lock",
    );
    expect(await inhibitors(login)).toContain("'sleep'");

    // Stop All pauses: both go.
    await key(window, "Escape");
    await until(browser, async () => !(await isPlaying(browser)), "Escape never paused");
    await until(browser, async () => (await calls(sm, "Uninhibit")).length === 1, "no uninhibit");
    await until(browser, async () => !(await inhibitors(login)).includes("'delay'"), "delay kept");

    // Going on takes them again; then the lid closes.
    await key(window, "Page_Down");
    await until(browser, () => isPlaying(browser), "Page Down never resumed");
    await until(
      browser,
      async () => (await calls(sm, "Inhibit")).length === 2,
      "no second inhibit",
    );
    await until(
      browser,
      async () => (await inhibitors(login)).includes("'delay'"),
      "no delay lock",
    );
    await login.call(
      ...LOGIN,
      `${MOCK}.EmitSignal`,
      "org.freedesktop.login1.Manager",
      "PrepareForSleep",
      "b",
      "[<true>]",
    );
    await until(browser, async () => !(await isPlaying(browser)), "the sleep never paused");
    // The fade done, the sleep may go on.
    await until(browser, async () => !(await inhibitors(login)).includes("'delay'"), "sleep held");
    await until(browser, async () => (await calls(sm, "Uninhibit")).length === 2, "inhibit kept");
    expect(await textOf(browser, "[data-slept-notice]")).toBeNull();

    await login.call(
      ...LOGIN,
      `${MOCK}.EmitSignal`,
      "org.freedesktop.login1.Manager",
      "PrepareForSleep",
      "b",
      "[<false>]",
    );
    await waitForText(browser, "[data-slept-notice]", (text) =>
      text.includes("The session was paused while the computer slept."),
    );
    expect(await isPlaying(browser)).toBe(false);
  });
});
