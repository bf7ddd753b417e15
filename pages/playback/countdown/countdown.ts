// The gap countdown's timer. Every value is read off the monotonic clock from the countdown's
// start, never by counting ticks: a tick that arrives late (a throttled background page) shows
// the right value at once, and lateness does not add up over the gap.
import type { Clock } from "../clock";

export interface CountdownHandlers {
  /** The shown value changed (also called once at the start with the full length). */
  onValue(remaining: number): void;
  onZero(): void;
}

export interface CountdownTimer {
  /** Counts down from `startedAt` on the clock (now unless given; never later than now). */
  start(seconds: number, handlers: CountdownHandlers, startedAt?: number): void;
  stop(): void;
  /** Monotonic time at which `value` is first shown by the running countdown, or null. */
  timeOfValue(value: number): number | null;
  /**
   * Reads the clock now, as a tick would (a wake-up from outside the page's timers). A wake-up
   * `earlyMs` or less before a value's time counts as on it.
   */
  wake(earlyMs?: number): void;
}

const SECOND_MS = 1000;

export function createCountdownTimer(clock: Clock): CountdownTimer {
  let run: {
    startedAt: number;
    seconds: number;
    shown: number;
    handlers: CountdownHandlers;
  } | null = null;
  let timer: unknown = null;

  function disarm(): void {
    if (timer !== null) clock.clearTimeout(timer);
    timer = null;
  }

  function tick(earlyMs = 0): void {
    timer = null;
    const current = run;
    if (!current) return;
    const elapsed = clock.now() + earlyMs - current.startedAt;
    const remaining = current.seconds - Math.floor(elapsed / SECOND_MS);
    if (remaining <= 0) {
      run = null;
      current.handlers.onZero();
      return;
    }
    if (remaining !== current.shown) {
      current.shown = remaining;
      current.handlers.onValue(remaining);
      // The handler may have stopped or restarted the countdown.
      if (run !== current) return;
    }
    // Tick k is due at start + k s; an early or late tick re-arms with what is left of the delta.
    const nextDue = current.startedAt + (current.seconds - remaining + 1) * SECOND_MS;
    timer = clock.setTimeout(tick, Math.max(0, nextDue - clock.now()));
  }

  return {
    start(seconds, handlers, startedAt) {
      disarm();
      const now = clock.now();
      const from = startedAt !== undefined && startedAt <= now ? startedAt : now;
      const current = { startedAt: from, seconds, shown: -1, handlers };
      run = current;
      tick();
    },
    stop() {
      disarm();
      run = null;
    },
    timeOfValue(value) {
      if (!run) return null;
      return run.startedAt + (run.seconds - value) * SECOND_MS;
    },
    wake(earlyMs = 0) {
      if (!run) return;
      disarm();
      tick(Math.max(0, earlyMs));
    },
  };
}
