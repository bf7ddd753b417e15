// The shipped build carries no backend keys: the player is purely local, no account or cloud
// element shows, and both forms answer with the missing-configuration message.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { fill, openPath, submitForm, textOf, waitForText } from "./backend/page-actions";
import { startPlayer, type PlayerSession } from "./harness";

const MISSING =
  "Missing Supabase environment variables. Add NEXT_PUBLIC_SUPABASE_URL and NEXT_PUBLIC_SUPABASE_ANON_KEY in v0 environment variables.";

let player: PlayerSession;
let browser: WebdriverIO.Browser;

beforeAll(async () => {
  player = await startPlayer();
  browser = player.browser;
});
afterAll(() => player?.stop());

describe("shipped build without backend keys", () => {
  it("shows no cloud element on the player", async () => {
    const found = await browser.execute(() => ({
      elements: document.querySelectorAll(
        ".cloud-header, .cloud-section, .cloud-synced, .cloud-card",
      ).length,
      text: /\d+ cloud|Cloud Playlists|Synced/.test(document.body.textContent ?? ""),
    }));
    expect(found).toEqual({ elements: 0, text: false });
  });

  it("offers no Log out on the wide rail", async () => {
    const size = await browser.getWindowSize();
    const [w, h] = await browser.execute(() => [innerWidth, innerHeight]);
    await browser.setWindowSize(size.width + 1280 - w, size.height + 800 - h);
    await browser.waitUntil(() => browser.execute(() => !!document.querySelector(".nav-rail")), {
      timeout: 10000,
      interval: 50,
      timeoutMsg: "no wide rail",
    });
    expect(await browser.execute(() => !!document.querySelector('[aria-label="Log out"]'))).toBe(
      false,
    );
  });

  it.each([
    ["/login", { email: "coach@example.com", password: "vault-floor-42" }, "Login"],
    [
      "/signup",
      {
        fullName: "Ana Coach",
        email: "ana@example.com",
        password: "vault-floor-42",
        confirmPassword: "vault-floor-42",
      },
      "Create Account",
    ],
  ])("%s answers with the missing-configuration message", async (path, fields, button) => {
    await openPath(browser, path);
    await fill(browser, fields);
    await submitForm(browser);
    expect(await waitForText(browser, ".auth-error", MISSING)).toBe(MISSING);
    expect(await textOf(browser, "button[type=submit]")).toBe(button);
    // The test hooks exist only in the test build.
    expect(await browser.execute(() => "rivoAccount" in window)).toBe(false);
  });
});
