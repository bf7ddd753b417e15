// Copies pieces of one track's audio out of the coach's file and puts them into the "tracks"
// store, in a worker of its own. The copies are this worker's Blobs: once the page ends the
// worker, nothing of their bytes stays registered in WebKit's network process, and the stored
// copy the page then reads back is backed by the store's own file alone.
import { storePiece, type PieceRequest } from "./audio-store";

export type PieceWorkerRequest = PieceRequest & { ticket: number; database: string };

export interface PieceWorkerAnswer {
  ticket: number;
  ok: boolean;
  error?: string;
  errorName?: string;
}

let connection: Promise<IDBDatabase> | null = null;

function open(name: string): Promise<IDBDatabase> {
  // No version: the page has opened and upgraded the database already.
  connection ??= new Promise((resolve, reject) => {
    const request = indexedDB.open(name);
    request.onsuccess = () => {
      request.result.onversionchange = () => request.result.close();
      resolve(request.result);
    };
    request.onerror = () => reject(request.error);
  });
  return connection;
}

// Pieces go one after another, so one piece's bytes are in memory at a time.
let turn = Promise.resolve();

self.onmessage = (event: MessageEvent<PieceWorkerRequest>) => {
  const { database, ticket, ...request } = event.data;
  turn = turn.then(async () => {
    let answer: PieceWorkerAnswer;
    try {
      await storePiece(await open(database), request);
      answer = { ticket, ok: true };
    } catch (error) {
      const name = error instanceof Error ? error.name : undefined;
      answer = { ticket, ok: false, error: String(error), errorName: name };
    }
    self.postMessage(answer);
  });
};
