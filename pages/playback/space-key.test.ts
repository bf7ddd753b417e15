// The window-wide Space key: play and pause outside text entries, a held key once.
import { pressSpace } from "./space-key";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  hideTracks,
  makeTracks,
  setupPlayback,
  type PlaybackHarness,
} from "../testing/playback-fakes";
import { DOUBLE_TAP_MS } from "./press-guard";

let h: PlaybackHarness;

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, "error").mockImplementation(() => {});
  h = setupPlayback();
});

afterEach(() => {
  h.dispose();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

function load(
  ids: string,
  options: {
    hidden?: string;
    gap?: number;
    backToBack?: boolean;
    rounds?: number;
  } = {},
) {
  h.store.setQueue(makeTracks(ids));
  hideTracks(h.store, options.hidden?.split("") ?? []);
  h.core.settings.setGap(options.gap ?? 10);
  h.core.settings.setBackToBack(options.backToBack ?? false);
  h.core.settings.setRepeats(options.rounds ?? 1);
}

describe("Space key", () => {
  const press = (target: unknown, repeat = false) => {
    const event = { code: "Space", repeat, target, preventDefault: vi.fn() };
    pressSpace(h.engine, event);
    return event;
  };

  it.each([
    { target: { tagName: "INPUT" }, acts: false },
    { target: { tagName: "TEXTAREA" }, acts: false },
    { target: { tagName: "BUTTON" }, acts: true },
    { target: null, acts: true },
  ])("with focus on $target.tagName acts: $acts", ({ target, acts }) => {
    load("AB");
    const event = press(target);
    expect(event.preventDefault).toHaveBeenCalledTimes(acts ? 1 : 0);
    expect(h.state.isPlaying.value).toBe(acts);
  });

  it("pauses without asking, and sets the flag at once on play", async () => {
    load("AB");
    press(null);
    expect(h.state.isPlaying.value).toBe(true);
    // Past the moment in which a second tap counts as the same press.
    await vi.advanceTimersByTimeAsync(DOUBLE_TAP_MS);
    press(null, true);
    expect(h.state.isPlaying.value).toBe(true);
    press(null);
    expect(h.state.isPlaying.value).toBe(false);
    expect(h.core.controls.dialogs.pauseSession.value).toBe(false);
  });
});
