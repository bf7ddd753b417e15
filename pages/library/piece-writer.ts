// The browser's writer of a track's pieces: a worker per track, ended once its pieces are
// stored, so no copy of the bytes stays in memory once the track is kept. Where no worker can
// start, the page stores the pieces itself.
import { storePiece, type PieceWriter } from "./audio-store";
import type { PieceWorkerAnswer, PieceWorkerRequest } from "./piece-worker";

interface Waiting {
  resolve(): void;
  reject(error: unknown): void;
}

/** A piece the worker has not answered for this long is stored by the page instead. */
const ANSWER_MS = 30_000;

/** How long an ended storing worker is given to let go of its pieces before they are read back. */
const LET_GO_MS = 3_000;

export function workerPieceWriter(
  database: string,
  answerMs = ANSWER_MS,
  letGoMs = LET_GO_MS,
): () => PieceWriter {
  return () => {
    let worker: Worker | null | undefined;
    let tickets = 0;
    const waiting = new Map<number, Waiting>();
    const failAll = (error: unknown) => {
      for (const entry of waiting.values()) entry.reject(error);
      waiting.clear();
    };
    const start = (): Worker | null => {
      try {
        // Written as one expression, which is how the bundler finds the worker and builds it.
        const started = new Worker(new URL("./piece-worker.ts", import.meta.url), {
          type: "module",
        });
        started.onmessage = (event: MessageEvent<PieceWorkerAnswer>) => {
          const answer = event.data;
          const entry = waiting.get(answer.ticket);
          if (!entry) return;
          waiting.delete(answer.ticket);
          if (answer.ok) {
            entry.resolve();
            return;
          }
          const error = new Error(answer.error ?? "The piece was not stored.");
          if (answer.errorName) error.name = answer.errorName;
          entry.reject(error);
        };
        started.onerror = (event) => {
          event.preventDefault();
          failAll(new Error(`The storing worker failed: ${event.message}`));
        };
        return started;
      } catch (error) {
        console.error("The storing worker could not start; storing on the page:", error);
        return null;
      }
    };
    return {
      store(db, request) {
        if (worker === undefined) worker = start();
        const running = worker;
        if (!running) return storePiece(db, request);
        const ticket = ++tickets;
        const answered = new Promise<boolean>((resolve, reject) => {
          waiting.set(ticket, { resolve: () => resolve(true), reject });
          const message: PieceWorkerRequest = { ...request, ticket, database };
          running.postMessage(message);
        });
        let timer: ReturnType<typeof setTimeout> | undefined;
        const silent = new Promise<boolean>((resolve) => {
          timer = setTimeout(() => resolve(false), answerMs);
        });
        return Promise.race([answered, silent]).then(
          (done) => {
            clearTimeout(timer);
            if (done) return;
            // A worker that stopped answering must not hold up the storing: the page takes
            // over (a put of the same piece again is harmless).
            waiting.delete(ticket);
            running.terminate();
            worker = null;
            return storePiece(db, request);
          },
          (error: unknown) => {
            clearTimeout(timer);
            throw error;
          },
        );
      },
      close() {
        const ended = worker;
        ended?.terminate();
        worker = null;
        failAll(new Error("The storing worker was ended."));
        // An ended worker lets go of its pieces a little later, and a copy read back before that
        // shares their bytes in WebKit's network process for the life of the page.
        if (ended) return new Promise<void>((resolve) => setTimeout(resolve, letGoMs));
      },
    };
  };
}
