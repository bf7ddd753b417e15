// Writes run one at a time, in the order of the changes. While a write runs, only the newest
// waiting state is kept: the store must end with the latest list, not replay every step. Changes
// made in the same turn of the page join one write, so a change that spans lists lands whole.

interface Waiter<R> {
  resolve: (result: R) => void;
  reject: (error: unknown) => void;
}

export interface SerialWriter<T, R = void> {
  /** Completes when this state, or a newer one that replaced it while waiting, is written. */
  write(value: T): Promise<R>;
  /** Completes once nothing is running or waiting. */
  settled(): Promise<void>;
}

/**
 * `merge` folds a newer waiting state into the one already waiting (by default the newer one
 * replaces it).
 */
export function createSerialWriter<T, R = void>(
  run: (value: T) => Promise<R>,
  merge: (waiting: T, newer: T) => T = (_waiting, newer) => newer,
): SerialWriter<T, R> {
  let waiting: { value: T; waiters: Array<Waiter<R>> } | null = null;
  let draining: Promise<void> | null = null;

  async function drain(): Promise<void> {
    // Lets the rest of this turn's changes join the first write.
    await Promise.resolve();
    while (waiting) {
      const job = waiting;
      waiting = null;
      try {
        const result = await run(job.value);
        for (const waiter of job.waiters) waiter.resolve(result);
      } catch (error) {
        for (const waiter of job.waiters) waiter.reject(error);
      }
    }
    draining = null;
  }

  return {
    write(value) {
      return new Promise<R>((resolve, reject) => {
        if (waiting) {
          waiting.value = merge(waiting.value, value);
          waiting.waiters.push({ resolve, reject });
        } else {
          waiting = { value, waiters: [{ resolve, reject }] };
        }
        draining ??= drain();
      });
    },
    async settled() {
      while (draining) await draining;
    },
  };
}
