// Keeps one object store equal to a list while writing only what changed: records that are new or
// differ from what this page last wrote are put, records no longer listed are deleted, and the
// order record is rewritten when the order moved. Each write is one transaction.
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

export interface StoreSync<Item> {
  load(db: IDBDatabase): Promise<Item[]>;
  write(db: IDBDatabase, items: readonly Item[]): Promise<void>;
  /** The loaded items, completed after the load (their audio found), stand for the store. */
  adopt(items: readonly Item[]): void;
  /** What the store holds is unknown: the next write rewrites every record. */
  forget(): void;
}

class StaleKnowledge extends Error {}

export function createStoreSync<Item extends { id: string }, Rec extends { id: string }>(
  options: StoreSyncOptions<Item, Rec>,
): StoreSync<Item> {
  const { store } = options;
  // What the store holds as far as this page knows; null when unknown (nothing read or written yet).
  let written: Map<string, Item> | null = null;
  let writtenOrder: string[] | null = null;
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

  async function load(db: IDBDatabase): Promise<Item[]> {
    const writesBefore = writes;
    const names = storesFor(db);
    const transaction = db.transaction(names, "readonly");
    const records = requestResult(transaction.objectStore(store).getAll());
    const order = names.includes(ORDER_STORE)
      ? requestResult(transaction.objectStore(ORDER_STORE).get(orderKey(store)))
      : Promise.resolve(undefined);
    const [all, orderValue] = await Promise.all([records, order]);
    const items = arrangeByOrder((all ?? []) as Rec[], readOrder(orderValue)).map(
      options.fromRecord,
    );
    // A write that ran meanwhile may have changed the store after this snapshot.
    if (writes === writesBefore) remember(items);
    else forget();
    return items;
  }

  async function commit(db: IDBDatabase, items: readonly Item[], retry: boolean): Promise<void> {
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
    if (known && changed.length === 0 && !orderMoved && known.size === items.length) return;

    // Bytes are read before the transaction: it would end on its own while waiting for them.
    const records = await Promise.all(changed.map((item) => options.toRecord(item)));
    const putIds = new Set(records.map((record) => record.id));

    const names = storesFor(db);
    const transaction = db.transaction(names, "readwrite");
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
    const objects = transaction.objectStore(store);

    const putAll = () => {
      try {
        for (const record of records) objects.put(record);
        if (orderMoved && names.includes(ORDER_STORE)) {
          const order: OrderRecord = { id: orderKey(store), ids };
          transaction.objectStore(ORDER_STORE).put(order);
        }
      } catch (error) {
        fail(error);
      }
    };

    if (items.length === 0) {
      objects.clear();
      putAll();
    } else {
      const keysRequest = objects.getAllKeys();
      keysRequest.onsuccess = () => {
        const present = new Set(keysRequest.result);
        const wanted = new Set<IDBValidKey>(ids);
        for (const key of keysRequest.result) if (!wanted.has(key)) objects.delete(key);
        // A record this page believed written is not there: its bytes were not read, so start over.
        if (ids.some((id) => !putIds.has(id) && !present.has(id))) {
          fail(new StaleKnowledge(`The ${store} store differs from what was last written.`));
          return;
        }
        putAll();
      };
    }

    try {
      await done;
    } catch (error) {
      if (error instanceof StaleKnowledge && retry) {
        forget();
        return commit(db, items, false);
      }
      throw error;
    }
    remember(items);
  }

  return {
    load,
    adopt(items) {
      // Only while the load's snapshot is still what this page knows.
      if (written) remember(items);
    },
    forget,
    async write(db, items) {
      writes += 1;
      await commit(db, items, true);
    },
  };
}
