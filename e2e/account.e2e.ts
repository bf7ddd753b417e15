// Accounts and cloud playlists in the test build, against the local stand-in backend.
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { ALPHA_ID, BEAM_ID, BETA_ID, COACH, ECHO_ID, FLOOR_ID, GAMMA_ID } from "./backend/fixtures";
import {
  BACKEND_BINARY,
  openPath,
  textOf,
  textsOf,
  waitForPath,
  waitForText,
} from "./backend/page-actions";
import { startStandIn, type StandIn } from "./backend/server";
import { clickButton, pickFiles, sendToSession } from "./fixtures/page";
import { handOf, type Hand } from "./fixtures/pointer";
import { saveShot } from "./fixtures/screenshot";
import { logIn, typeInto } from "./fixtures/typing";
import { wavFile } from "./fixtures/wav";
import { inPage, startPlayer, type PlayerSession } from "./harness";
import { holdStandInPort } from "./backend/port-hold";

holdStandInPort();

let backend: StandIn;
let player: PlayerSession | null = null;

beforeAll(async () => {
  backend = await startStandIn();
});
afterAll(() => backend.close());
afterEach(async () => {
  await player?.stop();
  player = null;
});

interface ProbeState {
  signedIn: boolean;
  cloud: string[];
  downloading: string | null;
  saved: {
    id: string;
    name: string;
    tracks: {
      id: string;
      fileName: string;
      type: string;
      size: number;
      sub: string;
      url: boolean;
    }[];
  }[];
}

const probeState = (browser: WebdriverIO.Browser) =>
  inPage<ProbeState>(browser, "return window.rivoAccount.state();");

/** The test hooks come with the account pages' scripts. */
async function waitForProbe(browser: WebdriverIO.Browser): Promise<void> {
  await browser.waitUntil(async () => await browser.execute(() => "rivoAccount" in window), {
    timeout: 10000,
    interval: 50,
    timeoutMsg: "the test hooks did not load",
  });
}

/** Types each field's text, by its id, with the keys. */
async function typeForm(
  browser: WebdriverIO.Browser,
  hand: Hand,
  values: Record<string, string>,
): Promise<void> {
  for (const [id, text] of Object.entries(values)) await typeInto(browser, hand, `#${id}`, text);
}

/** Presses the form's button with the pointer and waits for the form to answer. */
async function pressSubmit(browser: WebdriverIO.Browser, hand: Hand): Promise<void> {
  await hand.click("button[type=submit]");
  await browser.waitUntil(
    () =>
      browser.execute(
        () => !document.querySelector<HTMLButtonElement>("button[type=submit]")?.disabled,
      ),
    { timeout: 10000, interval: 50 },
  );
}

/** The Playlists tab of the compact layout, pressed with the pointer once the player shows it. */
async function openPlaylists(browser: WebdriverIO.Browser, hand: Hand): Promise<void> {
  await browser.waitUntil(
    () => browser.execute(() => !!document.querySelector('[data-tab="playlists"]')),
    { timeout: 15000, interval: 50, timeoutMsg: "the player's tabs never came" },
  );
  await hand.click('[data-tab="playlists"]');
}

async function until<T>(read: () => Promise<T>, done: (value: T) => boolean): Promise<T> {
  let last = await read();
  await (async () => {
    for (let i = 0; i < 200 && !done(last); i++) {
      await new Promise((r) => setTimeout(r, 50));
      last = await read();
    }
  })();
  return last;
}

describe("sign-up page", () => {
  it("checks the passwords in order, shows the service's answer and confirms a new account", async () => {
    player = await startPlayer({ binary: BACKEND_BINARY });
    const { browser } = player;
    await openPath(browser, "/signup");
    const hand = await handOf(player);
    const form = { fullName: "Ana Coach", email: "ana@example.com" };

    const cases: [Record<string, string>, string][] = [
      [{ password: "abcde", confirmPassword: "abcdf" }, "Passwords do not match"],
      [{ password: "abcde", confirmPassword: "abcde" }, "Password must be at least 6 characters"],
    ];
    for (const [passwords, message] of cases) {
      await typeForm(browser, hand, { ...form, ...passwords });
      await pressSubmit(browser, hand);
      expect(await waitForText(browser, ".auth-error", message)).toBe(message);
    }
    const signUps = () => backend.requests.filter((r) => r.path === "/auth/v1/signup");
    expect(signUps()).toHaveLength(0);
    await saveShot(browser, "account-signup");

    // The eye of "Password" leaves "Confirm Password" hidden.
    await hand.click("#password + .auth-eye");
    expect(
      await browser.execute(() =>
        ["password", "confirmPassword"].map(
          (id) => (document.getElementById(id) as HTMLInputElement).type,
        ),
      ),
    ).toEqual(["text", "password"]);

    await typeForm(browser, hand, {
      ...form,
      email: COACH.email,
      password: "floor-42",
      confirmPassword: "floor-42",
    });
    await pressSubmit(browser, hand);
    expect(await waitForText(browser, ".auth-error", "User already registered")).toBe(
      "User already registered",
    );
    expect(await textOf(browser, "button[type=submit]")).toBe("Create Account");

    await typeForm(browser, hand, {
      ...form,
      password: "floor-42",
      confirmPassword: "floor-42",
    });
    await hand.click("button[type=submit]");
    await waitForPath(browser, "/signup/success");
    expect(await waitForText(browser, ".auth-card-title", "Check your email")).toBe(
      "Check your email",
    );
    const request = signUps().at(-1)!;
    expect(request.query.redirect_to).toBe("rivo://player/auth/callback");
    expect(request.body).toMatchObject({
      email: "ana@example.com",
      data: { full_name: "Ana Coach" },
    });
    expect(JSON.stringify(backend.requests)).not.toContain("floor-42");
  });
});

describe("login and cloud playlists", () => {
  it("logs in, lists and downloads cloud playlists, and signs out", async () => {
    player = await startPlayer({ binary: BACKEND_BINARY });
    const { browser } = player;
    await openPath(browser, "/login");
    let hand = await handOf(player);

    await logIn(browser, hand, COACH.email, "wrong-password");
    expect(await waitForText(browser, ".auth-error", "Invalid login credentials")).toBe(
      "Invalid login credentials",
    );
    expect(await textOf(browser, "button[type=submit]")).toBe("Login");

    await logIn(browser, hand, COACH.email, COACH.password);
    await waitForPath(browser, "/");
    await waitForProbe(browser);
    hand = await handOf(player);
    await openPlaylists(browser, hand);
    // The compact Playlists tab at 800 × 600: its own header and the cloud's compact cards.
    await until(
      () => textsOf(browser, ".playlists-section .cloud-card-name"),
      (names) => names.length === 2,
    );
    expect((await probeState(browser)).signedIn).toBe(true);
    expect(await textsOf(browser, ".playlists-section .cloud-count")).toEqual(["2 cloud"]);
    expect(await textsOf(browser, ".playlists-section .cloud-refresh")).toEqual(["Refresh"]);
    expect(await textsOf(browser, ".playlists-section .cloud-card-name")).toEqual([
      "Floor Routines",
      "Beam Warm-up",
    ]);
    expect(await textsOf(browser, ".cloud-card-compact .cloud-card-meta")).toEqual([
      "4 tracks|0:11", // delta is listed in the cloud even though its file is gone
      "1 tracks|0:02",
    ]);
    expect(await textsOf(browser, ".cloud-card-compact .cloud-card-track-title")).toEqual([
      "1. Beta Leap",
      "2. Alpha Tumble",
      "1. Echo Balance",
    ]);

    // A saved playlist with a cloud id (kept on this computer before) is synced and has no
    // cloud card.
    await inPage(browser, `window.rivoAccount.addLocal("${BEAM_ID}", "Beam (local)");`);
    await until(
      () => textsOf(browser, ".playlists-section .cloud-card-name"),
      (names) => names.length === 1,
    );
    expect(await textsOf(browser, `[data-playlist-card="${BEAM_ID}"] .cloud-synced`)).toEqual([
      "Synced to cloud",
    ]);
    expect(await textsOf(browser, ".playlists-section .cloud-card-name")).toEqual([
      "Floor Routines",
    ]);

    await hand.click(`[data-cloud-id="${FLOOR_ID}"] .cloud-download`);
    let state = await until(
      () => probeState(browser),
      (s) => s.saved.length === 2 && !s.downloading,
    );
    expect(state.saved.map((p) => p.name)).toEqual(["Beam (local)", "Floor Routines"]);
    expect(state.saved[1]!.tracks.map((t) => t.id)).toEqual([BETA_ID, ALPHA_ID, GAMMA_ID]);
    expect(state.saved[1]!.tracks[0]).toMatchObject({
      fileName: "beta-leap.wav",
      type: "audio/wav",
      sub: "Cloud Track",
      url: true,
    });
    await until(
      () => textsOf(browser, `[data-playlist-card="${FLOOR_ID}"] .cloud-synced`),
      (marks) => marks.length === 1,
    );
    expect(await textsOf(browser, `[data-playlist-card="${FLOOR_ID}"] .cloud-synced`)).toEqual([
      "Synced to cloud",
    ]);
    expect(await textsOf(browser, ".cloud-section")).toEqual([]);

    // A download of a playlist already saved replaces it in its place.
    await inPage(browser, `await window.rivoAccount.download("${BEAM_ID}");`);
    state = await probeState(browser);
    expect(state.saved.map((p) => p.name)).toEqual(["Beam Warm-up", "Floor Routines"]);
    expect(state.saved[0]!.tracks).toMatchObject([
      { id: ECHO_ID, fileName: "track.mp3", type: "audio/mpeg" },
    ]);

    const sessionKeys = () =>
      browser.execute(() => Object.keys(localStorage).filter((key) => key.startsWith("sb-")));
    expect(await sessionKeys()).toHaveLength(1);
    await saveShot(browser, "account-playlists");
    await hand.click('[data-tab="settings"]');
    await browser.waitUntil(
      () => browser.execute(() => !!document.querySelector(".sign-out-button")),
      { timeout: 10000, interval: 50, timeoutMsg: "Settings never showed Log out" },
    );
    await hand.click(".sign-out-button");
    await waitForPath(browser, "/login");
    expect(backend.requests.some((r) => r.path === "/auth/v1/logout")).toBe(true);
    // The stored session is gone from the page's storage.
    expect(await sessionKeys()).toEqual([]);
  });

  it("keeps the sign-in across a restart and fetches the list anew", async () => {
    player = await startPlayer({ binary: BACKEND_BINARY });
    await openPath(player.browser, "/login");
    const entries = () => player!.browser.execute(() => history.length);
    const before = await entries();
    await logIn(player.browser, await handOf(player), COACH.email, COACH.password);
    await waitForPath(player.browser, "/");
    // The player took the login page's history entry: going back cannot return to it.
    expect(await entries()).toBe(before);
    const { dataDir } = player;
    await player.stop();

    player = await startPlayer({ binary: BACKEND_BINARY, dataDir });
    const { browser } = player;
    await openPlaylists(browser, await handOf(player));
    const names = await until(
      () => textsOf(browser, ".playlists-section .cloud-card-name"),
      (found) => found.length === 2,
    );
    expect(names).toEqual(["Floor Routines", "Beam Warm-up"]);
    expect(await textsOf(browser, ".playlists-section .cloud-count")).toEqual(["2 cloud"]);
  });
});

describe("the player's own screens", () => {
  // The window opens at 800 × 600: the compact layout, with its tabs and settings panel.
  it("show the cloud list on the Playlists tab once signed in, and sign out from settings", async () => {
    player = await startPlayer({ binary: BACKEND_BINARY });
    const { browser } = player;
    await openPath(browser, "/login");
    await logIn(browser, await handOf(player), COACH.email, COACH.password);
    await waitForPath(browser, "/");
    // The player's screens appear once the page has started the player.
    const hand = await handOf(player);
    await openPlaylists(browser, hand);
    const header = await until(
      () => textsOf(browser, ".playlists-section .cloud-count"),
      (texts) => texts.length === 1 && texts[0] === "2 cloud",
    );
    expect(header).toEqual(["2 cloud"]);
    expect(await textsOf(browser, ".playlists-section .cloud-refresh")).toEqual(["Refresh"]);
    expect(await textsOf(browser, ".playlists-section .cloud-card-name")).toEqual([
      "Floor Routines",
      "Beam Warm-up",
    ]);
    // Music playing when the coach signs out stops before the login page shows.
    await pickFiles(browser, "playlists", [wavFile("Long.wav", 30)]);
    await browser.waitUntil(
      async () => (await textsOf(browser, ".playlists-section [data-playlist-card]")).length === 1,
      { timeout: 15000, interval: 50, timeoutMsg: "the picked playlist never came" },
    );
    await sendToSession(browser);
    await browser.execute(() => {
      const play = HTMLMediaElement.prototype.play;
      HTMLMediaElement.prototype.play = function (this: HTMLMediaElement) {
        (window as unknown as { __audio: HTMLMediaElement }).__audio = this;
        return play.call(this);
      };
    });
    await hand.click('[data-tab="nowplaying"]');
    await hand.click(".compact-main-button");
    await browser.waitUntil(
      () =>
        browser.execute(() => {
          const audio = (window as unknown as { __audio?: HTMLMediaElement }).__audio;
          return !!audio && !audio.paused && audio.currentTime > 0;
        }),
      { timeout: 10000, interval: 50, timeoutMsg: "the music never started" },
    );
    await hand.click('[data-tab="settings"]');
    await browser.waitUntil(
      () => browser.execute(() => !!document.querySelector(".sign-out-button")),
      { timeout: 10000, interval: 50, timeoutMsg: "Settings never showed Log out" },
    );
    await hand.click(".sign-out-button");
    await waitForPath(browser, "/login");
    expect(
      await browser.execute(
        () => (window as unknown as { __audio: HTMLMediaElement }).__audio.paused,
      ),
    ).toBe(true);
  });
});
