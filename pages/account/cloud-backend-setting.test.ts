import { describe, expect, it, vi } from "vitest";
import {
  createCloudSetting,
  readCloudBackendAnswer,
  reloadBlocker,
  STOP_SESSION_FIRST,
  WAIT_FOR_STORING,
  type CloudBackendAnswer,
} from "./cloud-backend-setting";
import { backendInUse, readBackendConfig } from "./config";

const build = readBackendConfig({
  NEXT_PUBLIC_SUPABASE_URL: "https://built.supabase.co",
  NEXT_PUBLIC_SUPABASE_ANON_KEY: "built-key",
  NEXT_PUBLIC_V0_PREVIEW: "true",
});

describe("the backend a page uses", () => {
  it.each([
    [
      "outside the player's window: the build's",
      undefined,
      "https://built.supabase.co",
      "built-key",
    ],
    ["local only, chosen in Settings", null, null, null],
    [
      "a project set in Settings",
      { url: "https://club.supabase.co", anonKey: "club-key" },
      "https://club.supabase.co",
      "club-key",
    ],
    ["a damaged hand-over is local only", { url: 42, anonKey: "k" }, null, "k"],
  ])("%s", (_what, handed, url, anonKey) => {
    const config = backendInUse(handed, build);
    expect([config.url, config.anonKey]).toEqual([url, anonKey]);
    // Preview stays the build's either way.
    expect(config.preview).toBe(true);
  });
});

describe("the shell's answer", () => {
  it.each<[string, unknown, CloudBackendAnswer]>([
    [
      "kept",
      { ok: true, url: "https://a.supabase.co" },
      { ok: true, url: "https://a.supabase.co" },
    ],
    ["local only", { ok: true, url: null }, { ok: true, url: null }],
    [
      "refused",
      { error: "The project refused this public key." },
      { error: "The project refused this public key." },
    ],
    ["unreadable", "{", { error: "The player could not keep the cloud setting." }],
    ["none", null, { error: "The player could not keep the cloud setting." }],
    ["empty", {}, { error: "The player could not keep the cloud setting." }],
  ])("%s", (_what, value, answer) => {
    expect(readCloudBackendAnswer(value)).toEqual(answer);
  });
});

describe("the Cloud card", () => {
  const setup = (
    answer: CloudBackendAnswer,
    current: string | null = null,
    blocker: () => string | null = () => null,
  ) => {
    const ask = vi.fn((_: { url: string; anonKey: string }) => Promise.resolve(answer));
    const load = vi.fn();
    const setting = createCloudSetting({ available: true, current, ask, load, blocker });
    return { setting, ask, load };
  };

  it.each([
    ["nothing under way", { storing: false, running: false }, null],
    ["audio being stored", { storing: true, running: false }, WAIT_FOR_STORING],
    ["a session running", { storing: false, running: true }, STOP_SESSION_FIRST],
    ["both: storing is said first", { storing: true, running: true }, WAIT_FOR_STORING],
  ])("a load of the page waits for %s", (_what, facts, reason) => {
    expect(reloadBlocker(facts)).toBe(reason);
  });

  it("asks nothing and loads nothing while the page may not load again", async () => {
    const { setting, ask, load } = setup({ ok: true, url: "https://a.supabase.co" }, null, () =>
      reloadBlocker({ storing: false, running: true }),
    );
    await setting.connect();
    expect(setting.error.value).toBe(STOP_SESSION_FIRST);
    expect(ask).not.toHaveBeenCalled();
    expect(load).not.toHaveBeenCalled();
  });

  it("keeps the project but does not load over a session started during the check", async () => {
    let running = false;
    const { setting, ask, load } = setup({ ok: true, url: "https://a.supabase.co" }, null, () =>
      reloadBlocker({ storing: false, running }),
    );
    ask.mockImplementationOnce(() => {
      running = true;
      return Promise.resolve({ ok: true, url: "https://a.supabase.co" } as const);
    });
    await setting.connect();
    expect(load).not.toHaveBeenCalled();
    expect(setting.error.value).toBe(STOP_SESSION_FIRST);
    expect(setting.checking.value).toBe(false);
  });

  it("keeps a checked project and loads the login page", async () => {
    const { setting, ask, load } = setup({ ok: true, url: "https://club.supabase.co" });
    setting.address.value = "https://club.supabase.co";
    setting.key.value = "club-key";
    await setting.connect();
    expect(ask).toHaveBeenCalledWith({ url: "https://club.supabase.co", anonKey: "club-key" });
    expect(load).toHaveBeenCalledWith("/login");
    expect(setting.checking.value).toBe(true);
  });

  it("shows a refusal and loads nothing", async () => {
    const { setting, load } = setup({ error: "The project refused this public key." });
    await setting.connect();
    expect(setting.error.value).toBe("The project refused this public key.");
    expect(setting.checking.value).toBe(false);
    expect(load).not.toHaveBeenCalled();
  });

  it.each<[string, CloudBackendAnswer, boolean]>([
    ["kept: the sign-in is forgotten", { ok: true, url: null }, true],
    ["refused: the sign-in stays", { error: "This computer refused to keep it." }, false],
  ])("local only asks with empty values; %s", async (_what, answer, forgotten) => {
    const forgetSignIn = vi.fn(() => Promise.resolve());
    const ask = vi.fn((_: { url: string; anonKey: string }) => Promise.resolve(answer));
    const load = vi.fn();
    const setting = createCloudSetting({
      available: true,
      current: "https://club.supabase.co",
      ask,
      load,
      forgetSignIn,
    });
    expect(setting.address.value).toBe("https://club.supabase.co");
    await setting.useLocalOnly();
    expect(ask).toHaveBeenCalledWith({ url: "", anonKey: "" });
    expect(forgetSignIn).toHaveBeenCalledTimes(forgotten ? 1 : 0);
    expect(load).toHaveBeenCalledTimes(forgotten ? 1 : 0);
    if (forgotten) expect(load).toHaveBeenCalledWith("/");
  });
});
