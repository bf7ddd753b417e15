// The window-wide Space key: play and pause outside text entries, a held key once.
import { pressSpace } from "./space-key";
import { describe, expect, it, vi } from "vitest";
import { playbackPerTest, loadQueue, type QueueOptions } from "../../testing/playback-per-test";
import { type PlaybackHarness } from "../../testing/playback-fakes";
import { DOUBLE_TAP_MS } from "./press-guard";

let h: PlaybackHarness;

playbackPerTest(
  (made) => (h = made),
  () => h,
);

const load = (ids: string, options?: QueueOptions) => loadQueue(h, ids, options);

describe("Space key", () => {
  const press = (target: unknown, repeat = false) => {
    const event = { code: "Space", repeat, target, preventDefault: vi.fn() };
    pressSpace(h.core.router, event);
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
