// Keeps one object store equal to a list while writing only what changed: records that are new or
// differ from what this page last wrote are put, records no longer listed are deleted, and the
// order record is rewritten when the order moved. A write may share its transaction with the
// writes of other stores, so a change that spans lists lands whole or not at all.
//
// Only keys this page has read or written are ever deleted: a record another window put there
// since is none of this page's business, and deleting it would lose that window's playlist.
import { arrangeByOrder, orderKey, ORDER_STORE, readOrder, type OrderRecord } from "./record-order";
import { requestResult, transactionDone } from "./idb-requests";

export interface StoreSyncOptions<Item extends { id: string }, Rec extends { id: string }> {
  store: string;
  /** True when the store's record for `written` also stands for `item`. */
  same(item: Item, written: Item): boolean;
  /** The record to store; may read the audio bytes. Runs before the transaction begins. */
  toRecord(item: Item): Rec | Promise<Rec>;
  /** The item a stored record stands for. */
  fromRecord(record: Rec): Item;
}

/** A write made ready outside any transaction: the records to put, and what they stand for. */
export interface PreparedWrite<Item> {
  readonly store: string;
  readonly items: readonly Item[];
  readonly records: ReadonlyArray<{ id: string }>;
  readonly orderMoved: boolean;
  /** Filled in while the transaction runs. */
  deleted: string[];
}

/** The first records in the written order, heard before the whole store is read. */
export interface FirstRecords<Item> {
  count: number;
  shown(items: Item[]): void;
}

/** The order record's value once its request answers, whoever else listens to it. */
function orderValue(request: IDBRequest): Promise<unknown> {
  return new Promise((resolve, reject) => {
    request.addEventListener("success", () => resolve(request.result));
    request.addEventListener("error", () => reject(request.error));
  });
}

export interface StoreSync<Item> {
  readonly store: string;
  /** The object stores a write of this list touches. */
  storesFor(db: IDBDatabase): string[];
  /** Every record in the written order; `first` hears the first few as soon as they are read. */
  load(db: IDBDatabase, first?: FirstRecords<Item>): Promise<Item[]>;
  /** The write that makes the store hold `items`; null when it already does as far as known. */
  prepare(items: readonly Item[]): Promise<PreparedWrite<Item> | null>;
  /** Issues the prepared write's requests in `transaction`; `fail` aborts it with a reason. */
  apply(transaction: IDBTransaction, write: PreparedWrite<Item>, fail: (e: unknown) => void): void;
  /** The transaction that carried `write` completed. */
  committed(write: PreparedWrite<Item>): void;
  /** Prepares and applies in a transaction of its own, starting over once on stale knowledge. */
  write(db: IDBDatabase, items: readonly Item[]): Promise<void>;
  /** The loaded items, completed after the load (their audio found), stand for the store. */
  adopt(items: readonly Item[]): void;
  /** What the store holds is unknown: the next write rewrites every record. */
  forget(): void;
}

/** The store no longer holds what this page last wrote; forget and write again. */
export class StaleKnowledge extends Error {
  override name = "StaleKnowledge";
}

/** Runs one transaction over `names`, aborting it on the first failure `issue` reports. */
export async function inTransaction(
  db: IDBDatabase,
  names: readonly string[],
  issue: (transaction: IDBTransaction, fail: (error: unknown) => void) => void,
): Promise<void> {
  const transaction = db.transaction([...new Set(names)], "readwrite");
  let firstError: unknown;
  const done = transactionDone(transaction, () => firstError);
  const fail = (error: unknown) => {
    firstError ??= error;
    try {
      transaction.abort();
    } catch {
      // Already finishing; onabort or onerror reports it.
    }
  };
  try {
    issue(transaction, fail);
  } catch (error) {
    fail(error);
  }
  await done;
}

export function createStoreSync<Item extends { id: string }, Rec extends { id: string }>(
  options: StoreSyncOptions<Item, Rec>,
): StoreSync<Item> {
  const { store } = options;
  // What the store holds as far as this page knows; null when unknown (nothing read or written yet).
  let written: Map<string, Item> | null = null;
  let writtenOrder: string[] | null = null;
  // Every key this page has read in the store or written to it, and not deleted since.
  const seen = new Set<string>();
  let writes = 0;

  function forget(): void {
    written = null;
    writtenOrder = null;
  }

  function remember(items: readonly Item[]): void {
    written = new Map(items.map((item) => [item.id, item]));
    writtenOrder = items.map((item) => item.id);
  }

  function storesFor(db: IDBDatabase): string[] {
    return db.objectStoreNames.contains(ORDER_STORE) ? [store, ORDER_STORE] : [store];
  }

  async function load(db: IDBDatabase, first?: FirstRecords<Item>): Promise<Item[]> {
    const writesBefore = writes;
    const names = storesFor(db);
    const transaction = db.transaction(names, "readonly");
    const objects = transaction.objectStore(store);
    const withOrder = names.includes(ORDER_STORE);
    const orderRequest = withOrder
      ? transaction.objectStore(ORDER_STORE).get(orderKey(store))
      : null;
    let records: Promise<unknown[]>;
    if (first && orderRequest) {
      // The first records in the written order are asked for before the rest: the requests of
      // one transaction answer in turn, so these come back without waiting for the whole store.
      records = new Promise((resolve, reject) => {
        orderRequest.onsuccess = () => {
          const ids = (readOrder(orderRequest.result) ?? []).slice(0, first.count);
          const found: unknown[] = [];
          let waiting = ids.length;
          ids.forEach((id, index) => {
            const request = objects.get(id);
            request.onsuccess = () => {
              found[index] = request.result;
              if (--waiting > 0) return;
              const items = (found as Rec[]).filter((record) => typeof record?.id === "string");
              first.shown(items.map(options.fromRecord));
            };
          });
          requestResult(objects.getAll()).then(resolve, reject);
        };
        orderRequest.onerror = () => reject(orderRequest.error);
      });
    } else {
      records = requestResult(objects.getAll());
    }
    const order = orderRequest ? orderValue(orderRequest) : Promise.resolve(undefined);
    const [all, orderRecord] = await Promise.all([records, order]);
    for (const record of (all ?? []) as Rec[]) {
      if (typeof record?.id === "string") seen.add(record.id);
    }
    const items = arrangeByOrder((all ?? []) as Rec[], readOrder(orderRecord)).map(
      options.fromRecord,
    );
    // A write that ran meanwhile may have changed the store after this snapshot.
    if (writes === writesBefore) remember(items);
    else forget();
    return items;
  }

  async function prepare(items: readonly Item[]): Promise<PreparedWrite<Item> | null> {
    writes += 1;
    const known = written;
    const ids = items.map((item) => item.id);
    const changed = items.filter((item) => {
      const before = known?.get(item.id);
      return !before || !options.same(item, before);
    });
    const orderMoved =
      !writtenOrder ||
      writtenOrder.length !== ids.length ||
      writtenOrder.some((id, index) => id !== ids[index]);
    if (known && changed.length === 0 && !orderMoved && known.size === items.length) return null;
    // Bytes are read before the transaction: it would end on its own while waiting for them.
    const records = await Promise.all(changed.map((item) => options.toRecord(item)));
    return { store, items, records, orderMoved, deleted: [] };
  }

  function apply(
    transaction: IDBTransaction,
    write: PreparedWrite<Item>,
    fail: (error: unknown) => void,
  ): void {
    const objects = transaction.objectStore(store);
    const ids = write.items.map((item) => item.id);
    const putIds = new Set(write.records.map((record) => record.id));
    const withOrder = transaction.objectStoreNames.contains(ORDER_STORE);
    const keysRequest = objects.getAllKeys();
    keysRequest.onsuccess = () => {
      try {
        const present = new Set(keysRequest.result);
        const wanted = new Set<IDBValidKey>(ids);
        write.deleted = [];
        for (const key of keysRequest.result) {
          if (wanted.has(key) || typeof key !== "string" || !seen.has(key)) continue;
          objects.delete(key);
          write.deleted.push(key);
        }
        // A record this page believed written is not there: its bytes were not read, so start over.
        if (ids.some((id) => !putIds.has(id) && !present.has(id))) {
          fail(new StaleKnowledge(`The ${store} store differs from what was last written.`));
          return;
        }
        for (const record of write.records) objects.put(record);
        if (write.orderMoved && withOrder) {
          const order: OrderRecord = { id: orderKey(store), ids };
          transaction.objectStore(ORDER_STORE).put(order);
        }
      } catch (error) {
        fail(error);
      }
    };
  }

  function committed(write: PreparedWrite<Item>): void {
    for (const key of write.deleted) seen.delete(key);
    for (const item of write.items) seen.add(item.id);
    remember(write.items);
  }

  async function write(db: IDBDatabase, items: readonly Item[]): Promise<void> {
    for (let attempt = 0; ; attempt++) {
      const prepared = await prepare(items);
      if (!prepared) return;
      try {
        await inTransaction(db, storesFor(db), (transaction, fail) =>
          apply(transaction, prepared, fail),
        );
        committed(prepared);
        return;
      } catch (error) {
        if (!(error instanceof StaleKnowledge) || attempt > 0) throw error;
        forget();
      }
    }
  }

  return {
    store,
    storesFor,
    load,
    prepare,
    apply,
    committed,
    write,
    adopt(items) {
      // Only while the load's snapshot is still what this page knows.
      if (written) remember(items);
    },
    forget,
  };
}
