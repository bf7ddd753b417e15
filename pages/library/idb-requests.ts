// Promise forms of IndexedDB requests and transactions.

export function requestResult<T>(request: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

/** Completes with the transaction; a failure carries the first error seen, else the abort. */
export function transactionDone(
  transaction: IDBTransaction,
  firstError: () => unknown = () => undefined,
): Promise<void> {
  return new Promise((resolve, reject) => {
    const fail = () =>
      reject(
        firstError() ??
          transaction.error ??
          new DOMException("The transaction was aborted.", "AbortError"),
      );
    transaction.oncomplete = () => resolve();
    transaction.onerror = (event) => {
      // Keep the transaction's own handling (abort); report once, from onabort.
      event.preventDefault();
    };
    transaction.onabort = fail;
  });
}
