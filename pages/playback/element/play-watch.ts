// Keeps a wanted play going in front of the gym. A refused or failed start, an error from the
// element, or a clock that stops moving while the music should play gets the track reloaded and
// tried again, briefly; after that the engine is told to give up on it and carry on.
import type { Track } from "../../library/track";
import type { Clock } from "../clock";

/** How long the clock may stand still while a play is wanted. */
export const STALL_AFTER_MS = 6000;
/** The waits before each new try; one more failure gives up. */
export const RETRY_DELAYS_MS = [500, 1500] as const;
const CHECK_EVERY_MS = 1000;
// Progress this far past a retry counts as recovered: a later stall gets its own tries.
const RECOVERED_AFTER_SECONDS = 2;

export interface PlayWatchOptions {
  clock: Clock;
  /** The element's clock, in seconds. */
  position(): number;
  /** A seek is moving the clock on purpose. */
  seeking(): boolean;
  /** Infinity leaves the clock unwatched (a start's refusal and errors still count). */
  stallAfterMs?: number;
  /** Loads the track again and asks it to play from `resumeAt`; `attempt` counts from 1. */
  retry(track: Track, attempt: number, resumeAt: number): void;
  giveUp(track: Track, reason: unknown): void;
}

export interface PlayWatch {
  /** A play of `track` was asked for: watch it from here. */
  want(track: Track): void;
  /** No play is wanted any more (a pause, a gap, the end). */
  release(): void;
  /** The start was refused or the element reported an error. */
  failed(reason: unknown): void;
  wanted(): Track | null;
}

interface Wanted {
  track: Track;
  attempts: number;
  resumeAt: number;
  lastPosition: number;
  lastMoveAt: number;
}

export function createPlayWatch(options: PlayWatchOptions): PlayWatch {
  const { clock } = options;
  const stallAfter = options.stallAfterMs ?? STALL_AFTER_MS;
  let wanted: Wanted | null = null;
  let checkTimer: unknown = null;
  let retryTimer: unknown = null;

  function stopTimers(): void {
    if (checkTimer !== null) clock.clearTimeout(checkTimer);
    if (retryTimer !== null) clock.clearTimeout(retryTimer);
    checkTimer = retryTimer = null;
  }

  function watchClock(): void {
    if (checkTimer !== null) clock.clearTimeout(checkTimer);
    checkTimer = null;
    if (wanted && Number.isFinite(stallAfter)) checkTimer = clock.setTimeout(check, CHECK_EVERY_MS);
  }

  function check(): void {
    checkTimer = null;
    if (!wanted || retryTimer !== null) return;
    const position = options.position();
    const now = clock.now();
    if (position !== wanted.lastPosition || options.seeking()) {
      wanted.lastPosition = position;
      wanted.lastMoveAt = now;
      if (position - wanted.resumeAt > RECOVERED_AFTER_SECONDS) wanted.attempts = 0;
    } else if (now - wanted.lastMoveAt >= stallAfter) {
      failed(new Error(`no progress for ${Math.round((now - wanted.lastMoveAt) / 1000)} s`));
      return;
    }
    watchClock();
  }

  function failed(reason: unknown): void {
    // A try already waiting answers for this failure too.
    if (!wanted || retryTimer !== null) return;
    const attempt = ++wanted.attempts;
    const delay = RETRY_DELAYS_MS[attempt - 1];
    if (delay === undefined) {
      const { track } = wanted;
      release();
      options.giveUp(track, reason);
      return;
    }
    retryTimer = clock.setTimeout(() => {
      retryTimer = null;
      if (!wanted) return;
      const resumeAt = Math.max(0, wanted.lastPosition);
      wanted.resumeAt = resumeAt;
      wanted.lastMoveAt = clock.now();
      options.retry(wanted.track, attempt, resumeAt);
      watchClock();
    }, delay);
  }

  function release(): void {
    wanted = null;
    stopTimers();
  }

  return {
    want(track) {
      stopTimers();
      wanted = { track, attempts: 0, resumeAt: 0, lastPosition: -1, lastMoveAt: clock.now() };
      watchClock();
    },
    release,
    failed,
    wanted: () => wanted?.track ?? null,
  };
}
