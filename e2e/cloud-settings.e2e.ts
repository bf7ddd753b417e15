// The club's own cloud project, set by the coach in Settings through the X pointer and keys on
// the shipped pages (no backend keys of their own), against a stand-in of the service on a free
// port: a wrong address or key is refused with the reason, a checked one is kept across a
// restart, and "Use Local Only" returns the player to local only. A new account is confirmed by
// the code the stand-in mails, typed into the player.
import { existsSync, statSync } from "node:fs";
import { readFile } from "node:fs/promises";
import { join } from "node:path";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { COACH, COACH_ID } from "./backend/fixtures";
import { waitForPath } from "./backend/page-actions";
import { startStandIn, STAND_IN_KEY, type StandIn } from "./backend/server";
import { isPlaying, queueAsPlaylist } from "./fixtures/page";
import { handOf, type Hand } from "./fixtures/pointer";
import { logIn, typeInto } from "./fixtures/typing";
import { wavFile } from "./fixtures/wav";
import { resizeInner } from "./fixtures/window";
import { freePort, startPlayer, type PlayerSession } from "./harness";

let backend: StandIn;
let player: PlayerSession | null = null;

beforeAll(async () => {
  backend = await startStandIn({ port: 0 });
});
afterAll(() => backend?.close());
afterEach(async () => {
  await player?.stop();
  player = null;
});

async function waitFor<T>(
  browser: WebdriverIO.Browser,
  read: () => Promise<T>,
  done: (value: T) => boolean,
  what: string,
  timeout = 20000,
): Promise<T> {
  let last: T = await read();
  await browser
    .waitUntil(async () => done((last = await read())), { timeout, interval: 100 })
    .catch(async () => {
      // What the coach would see, to tell a refusal from a page that never moved.
      const page = await browser
        .execute(() => ({
          path: location.pathname,
          error: document.querySelector(".auth-error, [data-cloud-error]")?.textContent ?? null,
          fields: [...document.querySelectorAll("input")].map((i) => `${i.id}=${i.value}`),
        }))
        .catch(() => null);
      throw new Error(`${what}; last seen: ${JSON.stringify(last)}; page: ${JSON.stringify(page)}`);
    });
  return last;
}

const textOf = (browser: WebdriverIO.Browser, selector: string) =>
  browser.execute((s: string) => document.querySelector(s)?.textContent?.trim() ?? null, selector);

/** Opens a screen of the player (wide rail or compact tab) with the pointer. */
async function openScreen(
  browser: WebdriverIO.Browser,
  hand: Hand,
  screen: "settings" | "playlists" | "player",
  shown: string,
): Promise<void> {
  const door = await waitFor(
    browser,
    () =>
      browser.execute(
        (name: string) =>
          [`[data-nav="${name}"]`, `[data-tab="${name}"]`].find((s) => document.querySelector(s)) ??
          null,
        screen,
      ),
    (found) => found !== null,
    `no way to ${screen}`,
  );
  await hand.click(door!);
  await waitFor(
    browser,
    () => browser.execute((s: string) => !!document.querySelector(s), shown),
    (found) => found,
    `${screen} did not show ${shown}`,
  );
}

const openSettings = (browser: WebdriverIO.Browser, hand: Hand) =>
  openScreen(browser, hand, "settings", "[data-cloud-setting]");

/** Types the address and key into the Cloud card and presses Connect. */
async function connect(
  browser: WebdriverIO.Browser,
  hand: Hand,
  address: string,
  key: string,
): Promise<void> {
  await typeInto(browser, hand, "[data-cloud-address]", address);
  await typeInto(browser, hand, "[data-cloud-key]", key);
  await hand.click("[data-cloud-connect]");
}

async function refusal(browser: WebdriverIO.Browser): Promise<string> {
  const text = await waitFor(
    browser,
    () => textOf(browser, "[data-cloud-error]"),
    (t) => t !== null,
    "no refusal on the Cloud card",
  );
  return text!;
}

/** Opens the playlists and waits for the cloud header to count `expected`; returns its text. */
async function cloudCount(browser: WebdriverIO.Browser, hand: Hand, expected: string) {
  await openScreen(browser, hand, "playlists", ".playlists-page, .playlists-section");
  return waitFor(
    browser,
    () => textOf(browser, ".cloud-count"),
    (t) => t === expected,
    `the cloud header never said "${expected}"`,
  );
}

/** The playlists a coach keeps in the cloud, as the header counts them. */
async function cloudPlaylistsOf(userId: string): Promise<string> {
  const [owned] = await backend.query<{ count: string }>(
    "select count(*) from public.playlists where user_id = $1",
    [userId],
  );
  return `${owned?.count ?? "?"} cloud`;
}

describe("the cloud project set in Settings", () => {
  it("refuses a wrong address or key, keeps a checked one across a restart, and clears it", async () => {
    player = await startPlayer();
    const dataDir = player.dataDir;
    let hand = await handOf(player);
    await openSettings(player.browser, hand);
    expect(await textOf(player.browser, "[data-cloud-current]")).toBe(
      "Local only: no cloud project is set.",
    );

    const nobody = `http://127.0.0.1:${await freePort()}`;
    const refused: [string, string, string][] = [
      [backend.url, "not-the-project-key", "refused this public key"],
      [nobody, STAND_IN_KEY, `No cloud project answers at ${nobody}`],
      ["http://club.example", STAND_IN_KEY, "must start with https://"],
    ];
    for (const [address, key, reason] of refused) {
      await connect(player.browser, hand, address, key);
      const text = await waitFor(
        player.browser,
        () => textOf(player!.browser, "[data-cloud-error]"),
        (t) => t?.includes(reason) ?? false,
        `no refusal saying "${reason}"`,
      );
      expect(text).toContain(reason);
      expect(await player.browser.execute(() => location.pathname)).toBe("/");
    }

    await connect(player.browser, hand, backend.url, STAND_IN_KEY);
    await waitForPath(player.browser, "/login");
    hand = await handOf(player);
    await logIn(player.browser, hand, COACH.email, COACH.password);
    const count = await cloudPlaylistsOf(COACH_ID);
    expect(await cloudCount(player.browser, hand, count)).toBe(count);

    const kept = join(dataDir, "config", "ruv.ovorodaviz.azediru", "backend.ini");
    expect(await readFile(kept, "utf8")).toContain(`NEXT_PUBLIC_SUPABASE_URL=${backend.url}`);
    expect(statSync(kept).mode & 0o777).toBe(0o600);

    // A restart on the same data: the project and the sign-in are both still there.
    await player.stop();
    player = await startPlayer({ dataDir });
    hand = await handOf(player);
    expect(await cloudCount(player.browser, hand, count)).toBe(count);

    await openSettings(player.browser, hand);
    expect(await textOf(player.browser, "[data-cloud-current]")).toBe(
      `Cloud playlists from ${backend.url}`,
    );
    const signIns = () =>
      player!.browser.execute(() =>
        Object.keys(localStorage).filter((k) => k.startsWith("sb-") && k.endsWith("-auth-token")),
      );
    expect(await signIns()).toHaveLength(1);
    await hand.click("[data-cloud-local]");
    // Local only is kept as an empty choice, which no build's keys override.
    await waitFor(
      player.browser,
      () => readFile(kept, "utf8"),
      (text) => text.includes("NEXT_PUBLIC_SUPABASE_URL=\n"),
      "local only was not kept",
    );
    await waitForPath(player.browser, "/");
    await player.stop();
    player = await startPlayer({ dataDir });
    hand = await handOf(player);
    await openSettings(player.browser, hand);
    expect(await textOf(player.browser, "[data-cloud-current]")).toBe(
      "Local only: no cloud project is set.",
    );
    expect(await player.browser.execute(() => !!document.querySelector(".cloud-header"))).toBe(
      false,
    );
    // Local only left no sign-in behind on this computer.
    expect(await signIns()).toEqual([]);
  });
});

describe("while a session plays", () => {
  it("keeps the player as it is and says to stop the session first", async () => {
    player = await startPlayer();
    const { browser } = player;
    await resizeInner(browser, 1280, 800);
    await queueAsPlaylist(browser, [wavFile("Floor.wav", 60)]);
    const hand = await handOf(player);
    await hand.click("[data-main-button]");
    await waitFor(
      browser,
      () => isPlaying(browser),
      (playing) => playing,
      "the routine never played",
    );
    await openSettings(browser, hand);
    await connect(browser, hand, backend.url, STAND_IN_KEY);
    expect(await refusal(browser)).toBe(
      "Stop the session first: the player loads again to use the new setting.",
    );
    expect(await browser.execute(() => location.pathname)).toBe("/");
    // The routine played on: the same page, never loaded again.
    await openScreen(browser, hand, "player", "[data-main-button]");
    expect(await isPlaying(browser)).toBe(true);
    const kept = join(player.dataDir, "config", "ruv.ovorodaviz.azediru", "backend.ini");
    expect(existsSync(kept)).toBe(false);
  });
});

describe("a new account confirmed by its code", () => {
  it("signs up, is refused until confirmed, and signs in with the mailed code", async () => {
    player = await startPlayer();
    const { browser } = player;
    let hand = await handOf(player);
    await openSettings(browser, hand);
    await connect(player.browser, hand, backend.url, STAND_IN_KEY);
    await waitForPath(browser, "/login");

    const email = `vera-${Date.now()}@example.com`;
    const password = "tumble-77";
    hand = await handOf(player);
    await hand.click('a[href="/signup"]');
    await waitForPath(browser, "/signup");
    await typeInto(browser, hand, "#fullName", "Vera Coach");
    await typeInto(browser, hand, "#email", email);
    await typeInto(browser, hand, "#password", password);
    await typeInto(browser, hand, "#confirmPassword", password);
    await hand.key("Return");
    await waitForPath(browser, "/signup/success");
    const mails = () => backend.outbox().filter((m) => m.to === email);
    expect(mails()).toHaveLength(1);

    // Not confirmed yet: the password alone does not sign in, as with the service.
    await hand.click('a[href="/login"]');
    await waitForPath(browser, "/login");
    await logIn(browser, hand, email, password);
    expect(
      await waitFor(
        browser,
        () => textOf(browser, ".auth-error"),
        (t) => t !== null,
        "no refusal of the unconfirmed login",
      ),
    ).toBe("Email not confirmed");
    await hand.click("[data-confirm-with-code]");
    await waitForPath(browser, "/signup/success");
    await waitFor(
      browser,
      async () => mails().length,
      (n) => n === 2,
      "no second code mailed",
    );

    await typeInto(browser, hand, "#code", "000000");
    await hand.key("Return");
    expect(
      await waitFor(
        browser,
        () => textOf(browser, ".auth-error"),
        (t) => t !== null,
        "no refusal of a wrong code",
      ),
    ).toBe("Token has expired or is invalid");

    await typeInto(browser, hand, "#code", mails().at(-1)!.code);
    await hand.key("Return");
    await waitForPath(browser, "/");
    expect(await cloudCount(browser, hand, "0 cloud")).toBe("0 cloud");
    const [row] = await backend.query<{ confirmed: boolean }>(
      "select email_confirmed_at is not null as confirmed from auth.users where email = $1",
      [email],
    );
    expect(row?.confirmed).toBe(true);
  });

  it("a coach signs in with a code mailed in place of the password", async () => {
    player = await startPlayer();
    const { browser } = player;
    let hand = await handOf(player);
    await openSettings(browser, hand);
    await connect(player.browser, hand, backend.url, STAND_IN_KEY);
    await waitForPath(browser, "/login");
    hand = await handOf(player);
    const before = backend.outbox().filter((m) => m.to === COACH.email).length;
    await typeInto(browser, hand, "#email", COACH.email);
    await hand.click("[data-sign-in-code]");
    expect(
      await waitFor(
        browser,
        () => textOf(browser, "[data-code-sent]"),
        (t) => t !== null,
        "the code was not sent",
      ),
    ).toBe(`A sign-in code is on its way to ${COACH.email}.`);
    const mails = backend.outbox().filter((m) => m.to === COACH.email);
    expect(mails).toHaveLength(before + 1);
    await typeInto(browser, hand, "#code", mails.at(-1)!.code);
    await hand.key("Return");
    await waitForPath(browser, "/");
    const count = await cloudPlaylistsOf(COACH_ID);
    expect(await cloudCount(browser, hand, count)).toBe(count);
  });
});
