// The shipped build carries no backend keys: the player is purely local, no account or cloud
// element shows, and both forms answer with the missing-configuration message.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { fill, openPath, submitForm, textOf, waitForText } from "./backend/page-actions";
import { click, clickButton, pickFiles } from "./fixtures/page";
import { wavFile } from "./fixtures/wav";
import { resizeInner } from "./fixtures/window";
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

  it("keeps the playlist cards local: no upload on the wide card, no cloud copy to delete", async () => {
    await resizeInner(browser, 1280, 800);
    await click(browser, '[data-nav="playlists"]');
    await pickFiles(browser, "playlists", [wavFile("Vault.wav", 2)]);
    await browser.waitUntil(
      () => browser.execute(() => document.querySelectorAll("[data-playlist-card]").length === 1),
      { timeout: 15000, interval: 50, timeoutMsg: "no playlist card" },
    );
    const cloudControls = () =>
      browser.execute(() =>
        [
          "[data-playlist-card] [data-cloud-upload]",
          "[data-cloud-upload-status]",
          "[data-cloud-notice]",
          '[data-dialog="replace-cloud-playlist"]',
          "[data-delete-cloud-copy]",
        ].map((selector) => document.querySelectorAll(selector).length),
      );
    expect(await cloudControls()).toEqual([0, 0, 0, 0, 0]);

    // The compact card offers no cloud button either: without a backend it could do nothing.
    await resizeInner(browser, 900, 800);
    await click(browser, '[data-tab="playlists"]');
    await browser.waitUntil(
      () => browser.execute(() => !!document.querySelector("[data-playlist-card] .card-trash")),
      { timeout: 10000, interval: 50, timeoutMsg: "no compact card" },
    );
    expect(await cloudControls()).toEqual([0, 0, 0, 0, 0]);
    await click(browser, "[data-playlist-card] .card-trash");
    await browser.waitUntil(
      () => browser.execute(() => !!document.querySelector('[data-dialog="delete-playlist"]')),
      { timeout: 10000, interval: 50, timeoutMsg: "no delete dialog" },
    );
    expect(await cloudControls()).toEqual([0, 0, 0, 0, 0]);
    await clickButton(browser, "Cancel");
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
