// Time as the playback folder sees it: a monotonic clock and one-shot timers, injected so tests
// can drive them and so timer lateness never leaks into what the clock says.

export interface Clock {
  /** Monotonic milliseconds (performance.now on the page). */
  now(): number;
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

export const systemClock: Clock = {
  now: () => performance.now(),
  setTimeout: (run, ms) => setTimeout(run, ms),
  clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};
