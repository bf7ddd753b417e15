// The clicker's and the keyboard's keys: what each does, and the second press that guards a
// playing routine from a stray one.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { makeTracks, setupPlayback, type PlaybackHarness } from "../../testing/playback-fakes";
import { DOUBLE_TAP_MS } from "./press-guard";
import {
  createSessionKeys,
  keyAction,
  PAUSE_HINT,
  SECOND_PRESS_MS,
  SKIP_HINT,
  type SessionKeys,
} from "./session-keys";

let h: PlaybackHarness;
let keys: SessionKeys;
let coachViewToggles: number;

function start(settings: { showPauseWarning?: boolean; showSkipWarning?: boolean } = {}) {
  h = setupPlayback({ settings: { showPauseWarning: false, showSkipWarning: false, ...settings } });
  h.store.setQueue(makeTracks("ABC"));
  const { controls } = h.core;
  keys = createSessionKeys({
    engine: h.engine,
    router: h.core.router,
    toggleCoachView: () => coachViewToggles++,
    dialogOpen: () => Object.values(controls.dialogs).some((open) => open.value),
  });
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, "error").mockImplementation(() => {});
  coachViewToggles = 0;
});

afterEach(() => {
  keys?.dispose();
  h?.dispose();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

function press(key: string, extra: { repeat?: boolean; target?: unknown } = {}) {
  const event = {
    key,
    repeat: extra.repeat,
    target: extra.target ?? null,
    preventDefault: vi.fn(),
  };
  keys.press(event);
  return event;
}

async function playing() {
  press("PageDown");
  await vi.advanceTimersByTimeAsync(DOUBLE_TAP_MS);
  expect(h.state.isPlaying.value).toBe(true);
}

const index = () => h.store.currentIndex.value;

describe("key table", () => {
  it.each([
    ["PageDown", "forward"],
    ["ArrowRight", "forward"],
    ["PageUp", "back"],
    ["ArrowLeft", "back"],
    ["b", "pauseResume"],
    ["B", "pauseResume"],
    [".", "pauseResume"],
    ["F5", "coachView"],
    ["f", "coachView"],
    ["F", "coachView"],
    ["n", "next"],
    ["p", "previous"],
    ["m", "mute"],
    ["+", "volumeUp"],
    ["=", "volumeUp"],
    ["-", "volumeDown"],
    [" ", null],
    ["Escape", null],
    ["a", null],
  ])("%j does %s", (key, action) => {
    expect(keyAction({ key })).toBe(action);
  });

  it.each(["ctrlKey", "altKey", "metaKey"])("with %s held it belongs to the window", (chord) => {
    expect(keyAction({ key: "f", [chord]: true })).toBeNull();
  });
});

describe("while nothing plays", () => {
  it.each(["PageDown", "ArrowRight", "b", "."])("%j starts the session at once", (key) => {
    start();
    const event = press(key);
    expect(event.preventDefault).toHaveBeenCalled();
    expect(h.state.isPlaying.value).toBe(true);
    expect(keys.hint.value).toBeNull();
  });

  it.each([{ tagName: "INPUT" }, { tagName: "TEXTAREA" }])(
    "typing in $tagName keeps the key",
    (target) => {
      start();
      const event = press("PageDown", { target });
      expect(event.preventDefault).not.toHaveBeenCalled();
      expect(h.state.isPlaying.value).toBe(false);
    },
  );

  it.each([
    { key: "n", moves: 1 },
    { key: "PageUp", moves: 0 },
  ])("$key steps without a second press", ({ key, moves }) => {
    start();
    press(key);
    expect(index()).toBe(moves);
  });

  it("F and F5 open and close the Coach View; a held key acts once", () => {
    start();
    press("F5");
    press("F5", { repeat: true });
    press("f");
    expect(coachViewToggles).toBe(2);
  });

  it("M mutes and + and − step the volume by 5", () => {
    start();
    h.engine.setVolume(50);
    press("m");
    expect(h.state.muted.value).toBe(true);
    press("+");
    press("+");
    press("-");
    expect(h.state.volume.value).toBe(55);
  });
});

describe("while a routine plays", () => {
  it.each([
    { key: "PageDown", hint: SKIP_HINT, after: { index: 1, paused: null } },
    { key: "n", hint: SKIP_HINT, after: { index: 1, paused: null } },
    { key: "b", hint: PAUSE_HINT, after: { index: 0, paused: true } },
  ])("$key acts on the second press only", async ({ key, hint, after }) => {
    start();
    await playing();
    press(key);
    expect(keys.hint.value).toBe(hint);
    expect(index()).toBe(0);
    expect(h.state.isPlaying.value).toBe(true);
    await vi.advanceTimersByTimeAsync(SECOND_PRESS_MS - 1);
    press(key);
    expect(keys.hint.value).toBeNull();
    // A confirmed pause lets the routine fade out first.
    await vi.advanceTimersByTimeAsync(11_000);
    expect(index()).toBe(after.index);
    // What follows a skip is the session's own business; the pause is the key's.
    if (after.paused !== null) expect(h.state.session.value.kind === "paused").toBe(after.paused);
  });

  it("a second press after 2 s only asks again", async () => {
    start();
    await playing();
    press("PageDown");
    await vi.advanceTimersByTimeAsync(SECOND_PRESS_MS);
    expect(keys.hint.value).toBeNull();
    press("PageDown");
    expect(keys.hint.value).toBe(SKIP_HINT);
    expect(index()).toBe(0);
  });

  it.each([
    { first: "PageDown", second: "ArrowRight" },
    { first: "b", second: "PageDown" },
  ])("$first then $second is two first presses", async ({ first, second }) => {
    start();
    await playing();
    press(first);
    press(second);
    expect(keys.hint.value).toBe(SKIP_HINT);
    expect(index()).toBe(0);
    expect(h.state.isPlaying.value).toBe(true);
  });

  it("a held key is one press", async () => {
    start();
    await playing();
    press("PageDown");
    press("PageDown", { repeat: true });
    expect(index()).toBe(0);
  });

  it.each([
    { key: "b", setting: "showPauseWarning", dialog: "pausePlayback", paused: true, moved: 0 },
    { key: "PageDown", setting: "showSkipWarning", dialog: "skipNext", paused: null, moved: 1 },
    { key: "PageUp", setting: "showSkipWarning", dialog: "skipPrevious", paused: null, moved: 0 },
  ] as const)(
    "with $setting on, $key asks and a third press of it confirms",
    async ({ key, setting, dialog, paused, moved }) => {
      start({ [setting]: true });
      await playing();
      press(key);
      press(key);
      expect(h.core.controls.dialogs[dialog].value).toBe(true);
      // Another key leaves the question open.
      press("n");
      expect(h.core.controls.dialogs[dialog].value).toBe(true);
      press(key);
      expect(h.core.controls.dialogs[dialog].value).toBe(false);
      await vi.advanceTimersByTimeAsync(11_000);
      if (paused !== null) expect(h.state.session.value.kind === "paused").toBe(paused);
      expect(index()).toBe(moved);
    },
  );
});
