// Fading sound out: one envelope for every fade of the player (a routine's end, a confirmed pause
// or skip, the panic stop) and a timed fader that follows it on the monotonic clock.
import { signal, type ReadonlySignal } from "@preact/signals-core";
import type { Clock } from "../clock";

/** The panic stop's fade. */
export const PANIC_FADE_MS = 1000;
/** Often enough that a fade sounds smooth, rarely enough to cost nothing. */
export const FADE_TICK_MS = 40;

/**
 * The level of a fade-out with `remaining` of its `length` left: 1 before it begins, 0 at its end.
 * The square falls slowly at first and fast at the end, which the ear hears as an even fade.
 */
export function fadeOutLevel(remaining: number, length: number): number {
  if (!(length > 0)) return remaining > 0 ? 1 : 0;
  if (!(remaining > 0)) return 0;
  const share = Math.min(1, remaining / length);
  return share * share;
}

export interface Fader {
  /** 1 when no fade runs; falls to 0 during one and stays there until `reset`. */
  readonly level: ReadonlySignal<number>;
  readonly running: ReadonlySignal<boolean>;
  /** Fades out over `lengthMs`, then calls `done`. A fade already running keeps its own end. */
  run(lengthMs: number, done: () => void): void;
  /** Stops any fade without calling its `done`, back at full level. */
  reset(): void;
}

export function createFader(clock: Clock): Fader {
  const level = signal(1, { name: "fadeLevel" });
  const running = signal(false, { name: "fading" });
  let timer: unknown = null;
  let finish: (() => void) | null = null;

  function clearTimer(): void {
    if (timer !== null) clock.clearTimeout(timer);
    timer = null;
  }

  return {
    level,
    running,
    run(lengthMs, done) {
      if (running.value) {
        // A second request (a panic during a routine's fade) waits for the same silence.
        const earlier = finish;
        finish = () => {
          earlier?.();
          done();
        };
        return;
      }
      if (!(lengthMs > 0)) {
        level.value = 0;
        done();
        return;
      }
      // The level is derived from the clock, so late ticks never slow the fade down.
      const from = level.value;
      const startedAt = clock.now();
      running.value = true;
      finish = done;
      const tick = () => {
        timer = null;
        const remaining = lengthMs - (clock.now() - startedAt);
        level.value = from * fadeOutLevel(remaining, lengthMs);
        if (remaining > 0) {
          timer = clock.setTimeout(tick, Math.min(FADE_TICK_MS, remaining));
          return;
        }
        running.value = false;
        const then = finish;
        finish = null;
        then?.();
      };
      tick();
    },
    reset() {
      clearTimer();
      finish = null;
      running.value = false;
      level.value = 1;
    },
  };
}
