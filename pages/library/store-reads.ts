// A start-up read of a stored list that keeps trying until the store answers. A read can fail (a
// full disk, a damaged file) or get no answer at all (a store held by a page that went away);
// either way the coach is told, and the read is tried again, on a fresh connection when the store
// stopped answering, until it succeeds.

export interface ReadTimers {
  set(run: () => void, ms: number): unknown;
  clear(handle: unknown): void;
}

export const pageTimers: ReadTimers = {
  set: (run, ms) => setTimeout(run, ms),
  clear: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

/** A read of the store that got no answer within the time a working store takes. */
export class StoreNotAnswering extends Error {
  constructor(ms: number) {
    super(`The store did not answer within ${ms} ms.`);
    this.name = "StoreNotAnswering";
  }
}

export interface StoreReadOptions<T> {
  /** The read itself; a slow one (much audio) is waited for as long as the store answers. */
  load(): Promise<T>;
  /** A small read that a working store answers at once. */
  answers(): Promise<void>;
  /** Drops the connection, so the next read opens afresh. */
  reconnect(): void;
  /** The read succeeded; called once. */
  onRead(value: T): void;
  /** A try failed or got no answer; it is tried again after `retryMs`. */
  onFailure(error: unknown): void;
  timers?: ReadTimers;
  /** How long the store may take to answer the small read. */
  answerMs?: number;
  /** The wait before a failed read is tried again. */
  retryMs?: number;
}

export const STORE_ANSWER_MS = 5000;
export const STORE_RETRY_MS = 3000;

function withDeadline(work: Promise<void>, ms: number, timers: ReadTimers): Promise<void> {
  return new Promise((resolve, reject) => {
    const timer = timers.set(() => reject(new StoreNotAnswering(ms)), ms);
    work.then(
      () => {
        timers.clear(timer);
        resolve();
      },
      (error: unknown) => {
        timers.clear(timer);
        reject(error instanceof Error ? error : new Error(String(error)));
      },
    );
  });
}

/** Starts reading; returns the stop. */
export function readUntilAnswered<T>(options: StoreReadOptions<T>): () => void {
  const timers = options.timers ?? pageTimers;
  const answerMs = options.answerMs ?? STORE_ANSWER_MS;
  const retryMs = options.retryMs ?? STORE_RETRY_MS;
  let attempt = 0;
  let stopped = false;
  let timer: unknown = null;

  const wait = (run: () => void, ms: number) => {
    timers.clear(timer);
    timer = timers.set(run, ms);
  };

  function tryOnce(): void {
    const mine = ++attempt;
    const current = () => !stopped && mine === attempt;
    const failed = (error: unknown) => {
      if (!current()) return;
      attempt++;
      options.onFailure(error);
      wait(tryOnce, retryMs);
    };
    // While the read runs, the store is asked for a small answer now and then: a read of much
    // audio may take long, a store that answers nothing is held by someone else.
    const watch = () => {
      withDeadline(options.answers(), answerMs, timers).then(
        () => {
          if (current()) wait(watch, answerMs);
        },
        (error: unknown) => {
          if (!current()) return;
          if (error instanceof StoreNotAnswering) options.reconnect();
          failed(error);
        },
      );
    };
    options.load().then((value) => {
      if (!current()) return;
      attempt++;
      timers.clear(timer);
      options.onRead(value);
    }, failed);
    watch();
  }

  tryOnce();
  return () => {
    stopped = true;
    timers.clear(timer);
  };
}
