// The playback test files' shared frame: a fresh player core before each test, on fake timers with
// the console's error lines kept quiet, disposed after it; and a queue loaded with its settings.
import { afterEach, beforeEach, vi } from "vitest";
import { hideTracks, makeTracks, setupPlayback, type PlaybackHarness } from "./playback-fakes";

/**
 * `set` receives each test's harness; `get` answers the one to dispose, so a test may replace it
 * with one of its own making.
 */
export function playbackPerTest(
  set: (harness: PlaybackHarness) => void,
  get: () => PlaybackHarness,
): void {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.spyOn(console, "error").mockImplementation(() => {});
    set(setupPlayback());
  });
  afterEach(() => {
    get().dispose();
    vi.restoreAllMocks();
    vi.useRealTimers();
  });
}

export interface QueueOptions {
  /** Ids of the tracks to hide, one character each. */
  hidden?: string;
  gap?: number;
  backToBack?: boolean;
  rounds?: number;
}

/** The tracks named by one-character ids become the queue, with these session settings. */
export function loadQueue(h: PlaybackHarness, ids: string, options: QueueOptions = {}): void {
  h.store.setQueue(makeTracks(ids));
  hideTracks(h, options.hidden?.split("") ?? []);
  h.core.settings.setGap(options.gap ?? 10);
  h.core.settings.setBackToBack(options.backToBack ?? false);
  h.core.settings.setRepeats(options.rounds ?? 1);
}
