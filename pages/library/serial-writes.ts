// Writes of one store run one at a time, in the order of the changes. While a write runs, only the
// newest waiting state is kept: the store must end with the latest list, not replay every step.

interface Waiter {
  resolve: () => void;
  reject: (error: unknown) => void;
}

export interface SerialWriter<T> {
  /** Completes when this state, or a newer one that replaced it while waiting, is written. */
  write(value: T): Promise<void>;
  /** Completes once nothing is running or waiting. */
  settled(): Promise<void>;
}

export function createSerialWriter<T>(run: (value: T) => Promise<void>): SerialWriter<T> {
  let waiting: { value: T; waiters: Waiter[] } | null = null;
  let draining: Promise<void> | null = null;

  async function drain(): Promise<void> {
    while (waiting) {
      const job = waiting;
      waiting = null;
      try {
        await run(job.value);
        for (const waiter of job.waiters) waiter.resolve();
      } catch (error) {
        for (const waiter of job.waiters) waiter.reject(error);
      }
    }
    draining = null;
  }

  return {
    write(value) {
      return new Promise<void>((resolve, reject) => {
        if (waiting) {
          waiting.value = value;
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
