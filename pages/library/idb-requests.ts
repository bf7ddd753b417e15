// Promise forms of IndexedDB requests and transactions.

export function requestResult<T>(request: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

/**
 * Completes with the transaction. A failure carries the caller's first error, else the failed
 * request's, else the transaction's; request errors are left to abort the whole transaction.
 */
export function transactionDone(
  transaction: IDBTransaction,
  firstError: () => unknown = () => undefined,
): Promise<void> {
  return new Promise((resolve, reject) => {
    let requestError: unknown;
    transaction.oncomplete = () => resolve();
    transaction.onerror = (event) => {
      requestError ??= (event.target as IDBRequest | null)?.error ?? undefined;
    };
    transaction.onabort = () =>
      reject(
        firstError() ??
          requestError ??
          transaction.error ??
          new DOMException("The transaction was aborted.", "AbortError"),
      );
  });
}
