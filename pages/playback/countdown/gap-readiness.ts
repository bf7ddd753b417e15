// The routine after a countdown is loaded while the countdown runs. A load the element gives up on
// (WebKit then refuses the start with "NotSupportedError") is loaded again at once, from a fresh
// URL of the track's file, so the routine still starts when the countdown ends.
import type { Track } from "../../library/track";
import type { Clock } from "../clock";

/** Loads of one routine during its gap, the first one counted. */
export const GAP_LOAD_TRIES = 4;

export interface GapReadinessOptions {
  clock: Clock;
  /** Loads `track` again for the coming play; `attempt` counts the reloads from 1. */
  reload(track: Track, attempt: number): void;
  /** Every load of the gap failed; the start at zero and its own recovery take it from there. */
  giveUp(track: Track, reason: unknown): void;
}

export interface GapReadiness {
  /** `track` was just loaded into the element for the play after the countdown. */
  loaded(track: Track): void;
  /** The element failed to load; true when it was the coming routine's load, handled here. */
  failed(reason: unknown): boolean;
  /** The element is no longer the coming routine's (it starts, or something else loads). */
  stop(): void;
}

export function createGapReadiness(options: GapReadinessOptions): GapReadiness {
  const { clock } = options;
  let coming: { track: Track; loads: number } | null = null;
  let reloadTimer: unknown = null;

  function cancelReload(): void {
    if (reloadTimer !== null) clock.clearTimeout(reloadTimer);
    reloadTimer = null;
  }

  return {
    loaded(track) {
      cancelReload();
      coming = { track, loads: (coming?.track === track ? coming.loads : 0) + 1 };
    },
    failed(reason) {
      if (!coming) return false;
      // One reload answers for every report of the same failure.
      if (reloadTimer !== null) return true;
      const { track, loads } = coming;
      if (loads >= GAP_LOAD_TRIES) {
        coming = null;
        options.giveUp(track, reason);
        return true;
      }
      // Out of the element's own event first; the new load starts on a clean slate.
      reloadTimer = clock.setTimeout(() => {
        reloadTimer = null;
        if (coming?.track === track) options.reload(track, loads);
      }, 0);
      return true;
    },
    stop() {
      cancelReload();
      coming = null;
    },
  };
}
