import { IDBObjectStore as FakeObjectStore } from "fake-indexeddb";
import { afterEach, describe, expect, it, vi } from "vitest";
import { DATABASE_NAME, STORE_NAMES, type QueueTrackRecord } from "./database";
import { requestResult } from "./idb-requests";
import { audioFile, slowFile, testDatabase, unreadableFile } from "./test-fakes";
import type { StoredPlaylist } from "./track";

afterEach(() => vi.restoreAllMocks());

function record(id: string, file = audioFile(`${id}.mp3`, "audio/mpeg", `bytes of ${id}`)) {
  return {
    id,
    title: id,
    fileName: file.name,
    durationSeconds: 42,
    uploadedAt: "2024-05-01T09:30:00.000Z",
    file,
  } satisfies QueueTrackRecord;
}

function playlist(id: string, ...trackIds: string[]): StoredPlaylist {
  return { id, name: `List ${id}`, tracks: trackIds.map((trackId) => record(trackId)) };
}

const ids = (list: ReadonlyArray<{ id: string }>) => list.map((item) => item.id);

async function rawRecords(db: IDBDatabase, store: string): Promise<Array<{ id: string }>> {
  return requestResult(db.transaction(store).objectStore(store).getAll());
}

/** Counts the puts and deletes of each store while `run` runs. */
async function countWrites(run: () => Promise<unknown>) {
  const writes: Array<[string, string, unknown]> = [];
  const put = FakeObjectStore.prototype.put;
  const remove = FakeObjectStore.prototype.delete;
  vi.spyOn(FakeObjectStore.prototype, "put").mockImplementation(function (
    this: IDBObjectStore,
    value: unknown,
    key?: IDBValidKey,
  ) {
    writes.push([this.name, "put", (value as { id: string }).id]);
    return put.call(this, value, key);
  });
  vi.spyOn(FakeObjectStore.prototype, "delete").mockImplementation(function (
    this: IDBObjectStore,
    key: IDBValidKey | IDBKeyRange,
  ) {
    writes.push([this.name, "delete", key]);
    return remove.call(this, key);
  });
  await run();
  vi.restoreAllMocks();
  return writes;
}

describe("opening", () => {
  it("creates version 4 with the four stores, and a fresh database loads empty", async () => {
    const { database, logged } = testDatabase();
    const db = await database.open();
    expect(db.version).toBe(4);
    expect([...db.objectStoreNames].sort()).toEqual([...STORE_NAMES].sort());
    expect(await database.loadQueue()).toEqual([]);
    expect(await database.loadSavedPlaylists()).toEqual([]);
    expect(logged).toEqual([]);
  });

  it.each([
    [1, ["tracks", "playlists"]],
    [2, ["currentQueue"]],
    [3, ["tracks", "savedPlaylists", "currentQueue"]],
  ])(
    "upgrading version %i with %j adds the missing stores and keeps records",
    async (version, stores) => {
      const { factory, database } = testDatabase();
      const old = await new Promise<IDBDatabase>((resolve, reject) => {
        const request = factory.open(DATABASE_NAME, version);
        request.onupgradeneeded = () => {
          for (const name of stores) {
            request.result.createObjectStore(name, { keyPath: "id" }).put({ id: `kept-${name}` });
          }
        };
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
      });
      old.close();

      const db = await database.open();
      expect(db.version).toBe(4);
      expect([...db.objectStoreNames].sort()).toEqual([...STORE_NAMES].sort());
      for (const name of stores) expect(ids(await rawRecords(db, name))).toContain(`kept-${name}`);
    },
  );

  it("fails its operations when the open fails", async () => {
    const { database } = testDatabase();
    const broken = (await import("./database")).createLocalDatabase({
      indexedDB: () => {
        throw new Error("no IndexedDB here");
      },
    });
    await expect(broken.loadQueue()).rejects.toThrow("no IndexedDB here");
    expect(await database.loadQueue()).toEqual([]);
  });
});

describe("order on reading", () => {
  it.each([
    [["c", "a", "b"]],
    [["f3", "0a", "9z", "b1", "77"]],
    [[crypto.randomUUID(), crypto.randomUUID(), crypto.randomUUID(), crypto.randomUUID()]],
  ])("the queue %j comes back in its written order after a restart", async (order) => {
    const stored = testDatabase();
    await stored.database.saveQueue(order.map((id) => record(id)));
    const loaded = await stored.reopen().loadQueue();
    expect(ids(loaded)).toEqual(order);
    expect(loaded[0]).toMatchObject({
      title: order[0],
      fileName: `${order[0]}.mp3`,
      durationSeconds: 42,
    });
    expect(await loaded[0]!.file.text()).toBe(`bytes of ${order[0]}`);
    expect(loaded[0]!.file).toMatchObject({ name: `${order[0]}.mp3`, type: "audio/mpeg" });
  });

  it("saved playlists come back in list order with their tracks in order", async () => {
    const stored = testDatabase();
    const lists = [playlist("z", "t3", "t1"), playlist("a"), playlist("m", "t9", "t2", "t5")];
    await stored.database.saveSavedPlaylists(lists);
    const loaded = await stored.reopen().loadSavedPlaylists();
    expect(ids(loaded)).toEqual(["z", "a", "m"]);
    expect(loaded.map((list) => ids(list.tracks))).toEqual([["t3", "t1"], [], ["t9", "t2", "t5"]]);
    expect(loaded[2]!.tracks[1]!.file.name).toBe("t2.mp3");
    expect(await loaded[2]!.tracks[1]!.file.text()).toBe("bytes of t2");
  });

  it("reads a store written by a plain full rewrite, without an order record, in key order", async () => {
    const { database, reopen } = testDatabase();
    const db = await database.open();
    const transaction = db.transaction("currentQueue", "readwrite");
    const bytes = new TextEncoder().encode("old bytes").buffer;
    for (const id of ["b", "a"]) {
      transaction.objectStore("currentQueue").put({
        id,
        title: id,
        fileName: `${id}.wav`,
        durationSeconds: 5,
        uploadedAt: "2024-01-01T00:00:00.000Z",
        fileData: bytes,
        fileType: "audio/wav",
      });
    }
    await new Promise((resolve) => (transaction.oncomplete = resolve));

    const loaded = await reopen().loadQueue();
    expect(ids(loaded)).toEqual(["a", "b"]);
    expect(loaded[1]!.file).toMatchObject({ name: "b.wav", type: "audio/wav" });
  });

  it("records missing from the order record follow the ordered ones", async () => {
    const stored = testDatabase();
    await stored.database.saveQueue(["c", "a"].map((id) => record(id)));
    const db = await stored.database.open();
    const transaction = db.transaction("currentQueue", "readwrite");
    transaction.objectStore("currentQueue").delete("c");
    for (const id of ["e", "d"]) {
      transaction
        .objectStore("currentQueue")
        .put({ ...record(id), file: undefined, fileData: new ArrayBuffer(1), fileType: "" });
    }
    await new Promise((resolve) => (transaction.oncomplete = resolve));
    expect(ids(await stored.reopen().loadQueue())).toEqual(["a", "d", "e"]);
  });
});

describe("incremental writes", () => {
  const A = record("a");
  const B = record("b");
  const C = record("c");
  const D = record("d");

  it.each([
    ["a reorder rewrites only the order", [C, A, B], [["playlists", "put", "order:currentQueue"]]],
    ["an unchanged list writes nothing", [A, B, C], []],
    [
      "an added and a removed track: the new audio first, the unheld audio deleted last",
      [A, C, D],
      [
        ["tracks", "put", "d"],
        ["currentQueue", "delete", "b"],
        ["currentQueue", "put", "d"],
        ["playlists", "put", "order:currentQueue"],
        ["tracks", "delete", "b"],
      ],
    ],
    [
      "a track with a new file object rewrites its record, not its stored audio",
      [A, record("b", audioFile("b.mp3", "audio/mpeg", "new bytes")), C],
      [["currentQueue", "put", "b"]],
    ],
  ])("%s", async (_case, next, expected) => {
    const { database, reopen } = testDatabase();
    await database.saveQueue([A, B, C]);
    const reads = next.map((item) => vi.spyOn(item.file, "slice"));
    const writes = await countWrites(() => database.saveQueue(next));
    expect(writes).toEqual(expected);
    // Audio is read only to be stored: once per track whose audio the store lacked.
    expect(reads.filter((read) => read.mock.calls.length > 0)).toHaveLength(
      expected.filter(([store, kind]) => store === "tracks" && kind === "put").length,
    );
    expect(ids(await reopen().loadQueue())).toEqual(ids(next));
  });

  it("after a start-up load, writing the loaded queue back writes nothing", async () => {
    const stored = testDatabase();
    await stored.database.saveQueue([A, B]);
    const restarted = stored.reopen();
    const loaded = await restarted.loadQueue();
    expect(await countWrites(() => restarted.saveQueue(loaded))).toEqual([]);
    const moved = await countWrites(() => restarted.saveQueue([loaded[1]!, loaded[0]!]));
    expect(moved).toEqual([["playlists", "put", "order:currentQueue"]]);
  });

  it("a record removed behind this page's back is written again in full", async () => {
    const { database, reopen } = testDatabase();
    await database.saveQueue([A, B]);
    const db = await database.open();
    const transaction = db.transaction("currentQueue", "readwrite");
    transaction.objectStore("currentQueue").delete("a");
    await new Promise((resolve) => (transaction.oncomplete = resolve));

    await database.saveQueue([A, B, C]);
    const loaded = await reopen().loadQueue();
    expect(ids(loaded)).toEqual(["a", "b", "c"]);
    expect(await loaded[0]!.file.text()).toBe("bytes of a");
  });

  it("changing one saved playlist rewrites only that playlist", async () => {
    const { database, reopen } = testDatabase();
    const lists = [playlist("p1", "t1"), playlist("p2", "t2")];
    await database.saveSavedPlaylists(lists);
    const grown = { ...lists[1]!, tracks: [...lists[1]!.tracks, record("t3")] };
    const writes = await countWrites(() => database.saveSavedPlaylists([lists[0]!, grown]));
    expect(writes).toEqual([
      ["tracks", "put", "t3"],
      ["savedPlaylists", "put", "p2"],
    ]);
    const loaded = await reopen().loadSavedPlaylists();
    expect(loaded.map((list) => ids(list.tracks))).toEqual([["t1"], ["t2", "t3"]]);
  });

  it.each([
    [
      "the queue",
      (db: ReturnType<typeof testDatabase>["database"]) => db.clearStoredQueue(),
      "currentQueue",
    ],
    [
      "the saved playlists",
      (db: ReturnType<typeof testDatabase>["database"]) => db.saveSavedPlaylists([]),
      "savedPlaylists",
    ],
  ])("emptying %s leaves the store empty", async (_name, empty, store) => {
    const { database, reopen } = testDatabase();
    await database.saveQueue([A, B]);
    await database.saveSavedPlaylists([playlist("p1", "t1")]);
    await empty(database);
    const db = await reopen().open();
    expect(await rawRecords(db, store)).toEqual([]);
  });
});

describe("failed writes", () => {
  it("a failing transaction keeps the previous content and marks the store not saved until the next success", async () => {
    const { database, reopen, logged } = testDatabase();
    await database.saveQueue([record("a"), record("b")]);
    const put = FakeObjectStore.prototype.put;
    let puts = 0;
    vi.spyOn(FakeObjectStore.prototype, "put").mockImplementation(function (
      this: IDBObjectStore,
      value: unknown,
      key?: IDBValidKey,
    ) {
      // The deletes of b and the first put already happened in this transaction.
      if (this.name === "currentQueue" && ++puts === 2) throw new DOMException("Quota exceeded", "QuotaExceededError");
      return put.call(this, value, key);
    });
    await expect(database.saveQueue([record("c"), record("d")])).rejects.toThrow("Quota exceeded");
    vi.restoreAllMocks();

    expect(ids(await reopen().loadQueue())).toEqual(["a", "b"]);
    expect(database.unsavedStores.value).toEqual(new Set(["currentQueue"]));
    expect(logged.map(([text]) => text)).toEqual(["Failed to save current playlist:"]);

    await database.saveSavedPlaylists([]);
    expect(database.unsavedStores.value).toEqual(new Set(["currentQueue"]));
    await database.saveQueue([record("c"), record("d")]);
    expect(database.unsavedStores.value).toEqual(new Set());
    expect(ids(await reopen().loadQueue())).toEqual(["c", "d"]);
  });

  it("a file that can no longer be read fails the write and keeps the previous content", async () => {
    const { database, reopen, logged } = testDatabase();
    await database.saveQueue([record("a")]);
    const gone = unreadableFile("gone.mp3");
    await expect(database.saveQueue([record("a"), record("gone", gone)])).rejects.toThrow("gone");
    expect(ids(await reopen().loadQueue())).toEqual(["a"]);
    expect(logged).toHaveLength(1);
  });
});

describe("successive writes", () => {
  it("rapid saves end with the latest list, even when an earlier one reads its bytes slowly", async () => {
    const { database, reopen } = testDatabase();
    const { file: slow, release, reads } = slowFile("slow.mp3");
    const lists = [
      [record("slow", slow), record("a")],
      [record("a"), record("b")],
      [record("b"), record("a"), record("c")],
      [record("c"), record("b")],
    ];
    const saves = lists.map((list) => database.saveQueue(list));
    await vi.waitFor(() => expect(reads()).toBeGreaterThan(0));
    release();
    await Promise.all(saves);
    expect(ids(await reopen().loadQueue())).toEqual(["c", "b"]);
  });

  it("a clear requested after a save wins", async () => {
    const { database, reopen } = testDatabase();
    const save = database.saveQueue([record("a"), record("b")]);
    const clear = database.clearStoredQueue();
    await Promise.all([save, clear]);
    expect(await reopen().loadQueue()).toEqual([]);
  });
});
