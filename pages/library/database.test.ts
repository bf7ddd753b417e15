import { IDBObjectStore as FakeObjectStore } from "fake-indexeddb";
import { afterEach, describe, expect, it, vi } from "vitest";
import { effect } from "@preact/signals-core";
import { AudioNotKept } from "./audio-store";
import {
  DATABASE_NAME,
  STORE_NAMES,
  type QueueTrackRecord,
  type StorageProgress,
} from "./database";
import { requestResult } from "./idb-requests";
import { audioFile, slowFile, testDatabase, unreadableFile } from "../testing/library-fakes";
import type { StoredPlaylist, StoredTrack } from "./track";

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

/** The reads of each store (whole-store and single-record alike) while `run` runs. */
async function countReads(run: () => Promise<unknown>) {
  const reads: Array<[string, string]> = [];
  for (const method of ["get", "getAll", "getAllKeys", "getKey", "count", "openCursor"] as const) {
    const original = FakeObjectStore.prototype[method] as (...args: unknown[]) => IDBRequest;
    vi.spyOn(FakeObjectStore.prototype, method).mockImplementation(function (
      this: IDBObjectStore,
      ...args: unknown[]
    ) {
      reads.push([this.name, method]);
      return original.apply(this, args);
    } as never);
  }
  await run();
  vi.restoreAllMocks();
  return reads;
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
      "an added and a removed track: the records first, then the new audio, the unheld audio last",
      [A, C, D],
      [
        ["currentQueue", "delete", "b"],
        ["currentQueue", "put", "d"],
        ["playlists", "put", "order:currentQueue"],
        ["tracks", "put", "d"],
        ["tracks", "delete", "b"],
        ["playlists", "put", "proven:tracks"],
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
      ["savedPlaylists", "put", "p2"],
      ["tracks", "put", "t3"],
      ["playlists", "put", "proven:tracks"],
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

describe("a small change costs its own size", () => {
  const analysis = { loudnessLufs: -14.2, truePeakDbtp: -0.8, peaks: [0, 0.5, 1] };
  const season = () =>
    Array.from({ length: 6 }, (_, p) =>
      playlist(`p${p}`, ...Array.from({ length: 5 }, (_, t) => `p${p}t${t}`)),
    );
  type Db = ReturnType<typeof testDatabase>["database"];
  type Lists = { queue: QueueTrackRecord[]; playlists: StoredPlaylist[] };

  // Each change reads no list record and no audio key: only the keys of the store it writes.
  it.each<[string, (lists: Lists, db: Db) => Promise<unknown>, Array<[string, string, unknown]>]>([
    [
      "a reorder of the queue",
      ({ queue }, db) => db.saveQueue([queue[1]!, queue[0]!, ...queue.slice(2)]),
      [["playlists", "put", "order:currentQueue"]],
    ],
    [
      "a rename of one playlist",
      ({ playlists }, db) =>
        db.saveSavedPlaylists(playlists.map((l, i) => (i === 3 ? { ...l, name: "Beam" } : l))),
      [["savedPlaylists", "put", "p3"]],
    ],
    [
      "a moved routine inside one playlist",
      ({ playlists }, db) =>
        db.saveSavedPlaylists(
          playlists.map((l, i) => (i === 2 ? { ...l, tracks: [...l.tracks].reverse() } : l)),
        ),
      [["savedPlaylists", "put", "p2"]],
    ],
    [
      "a measuring result for a routine in the queue and a playlist",
      async ({ queue, playlists }, db) => {
        const measured = { ...queue[0]!, ...analysis };
        await Promise.all([
          db.saveQueue([measured, ...queue.slice(1)]),
          db.saveSavedPlaylists(
            playlists.map((l, i) =>
              i === 0
                ? { ...l, tracks: [{ ...l.tracks[0]!, ...analysis }, ...l.tracks.slice(1)] }
                : l,
            ),
          ),
        ]);
      },
      [
        ["currentQueue", "put", "p0t0"],
        ["savedPlaylists", "put", "p0"],
      ],
    ],
  ])("%s", async (_case, change, expectedWrites) => {
    for (const fresh of [false, true]) {
      const { database, reopen } = testDatabase();
      const playlists = season();
      const queue = playlists[0]!.tracks.map((track) => ({ ...track }));
      await database.saveSavedPlaylists(playlists);
      await database.saveQueue(queue);
      // As written in this run, and after a restart that loaded the lists.
      const db = fresh ? reopen() : database;
      const lists = fresh
        ? { queue: await db.loadQueue(), playlists: await db.loadSavedPlaylists() }
        : { queue, playlists };
      if (fresh) await db.sweep();
      let writes: Array<[string, string, unknown]> = [];
      const reads = await countReads(async () => {
        writes = await countWrites(() => change(lists, db));
      });
      expect(writes).toEqual(expectedWrites);
      // The order lives in the "playlists" store, beside the list it orders.
      const keysRead = new Set(
        expectedWrites.map(([store, , key]) =>
          String(key).startsWith("order:") ? "currentQueue" : store,
        ),
      );
      expect(reads.sort()).toEqual([...keysRead].sort().map((store) => [store, "getAllKeys"]));
    }
  });

  it("a routine taken out still has its audio cleaned up, and only then are the lists read", async () => {
    const { database } = testDatabase();
    const lists = season();
    await database.saveSavedPlaylists(lists);
    const smaller = lists.map((l, i) => (i === 1 ? { ...l, tracks: l.tracks.slice(1) } : l));
    const reads = await countReads(() => database.saveSavedPlaylists(smaller));
    expect(reads).toContainEqual(["tracks", "getAllKeys"]);
    const db = await database.open();
    const keys = await requestResult(db.transaction("tracks").objectStore("tracks").getAllKeys());
    expect(keys).not.toContain("p1t0");
    expect(keys).toHaveLength(29);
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
      if (this.name === "currentQueue" && ++puts === 2)
        throw new DOMException("Quota exceeded", "QuotaExceededError");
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
    const first = database.saveQueue(lists[0]!);
    await vi.waitFor(() => expect(reads()).toBeGreaterThan(0));
    const saves = [first, ...lists.slice(1).map((list) => database.saveQueue(list))];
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

describe("audio stored once", () => {
  const rawKeys = async (db: IDBDatabase, store: string) =>
    (await requestResult(db.transaction(store).objectStore(store).getAllKeys())).sort();

  it("a track in the queue and in a playlist has one copy, and the list records carry no bytes", async () => {
    const { database, reopen } = testDatabase();
    const [a, b, c] = [record("a"), record("b"), record("c")];
    await database.saveQueue([a, b]);
    await database.saveSavedPlaylists([{ id: "p", name: "P", tracks: [a, c] }]);
    const db = await database.open();
    expect(await rawKeys(db, "tracks")).toEqual(["a", "b", "c"]);
    const [queued] = (await rawRecords(db, "currentQueue")) as unknown as StoredTrack[];
    expect(queued!.fileData.byteLength).toBe(0);
    expect(queued!.audioSize).toBe(a.file.size);
    const [saved] = (await rawRecords(db, "savedPlaylists")) as unknown as StoredPlaylist[];
    expect(saved!.tracks.map((t) => [t.file.size, t.audioSize])).toEqual([
      [0, a.file.size],
      [0, c.file.size],
    ]);

    const restarted = reopen();
    const [queue, lists] = [await restarted.loadQueue(), await restarted.loadSavedPlaylists()];
    expect(await queue[0]!.file.text()).toBe("bytes of a");
    expect(await lists[0]!.tracks[1]!.file.text()).toBe("bytes of c");
    expect(lists[0]!.tracks[1]!.file).toMatchObject({ name: "c.mp3", type: "audio/mpeg" });
  });

  it("audio no list holds is deleted, never audio the other list still holds or is writing", async () => {
    const { database } = testDatabase();
    const [a, b] = [record("a"), record("b")];
    await database.saveQueue([a]);
    await database.saveSavedPlaylists([{ id: "p", name: "P", tracks: [a, b] }]);
    const db = await database.open();

    await database.saveSavedPlaylists([]);
    expect(await rawKeys(db, "tracks")).toEqual(["a"]);

    // The queue's new track is still being read when a clean-up runs.
    const { file, release, reads } = slowFile("c.mp3");
    const queued = database.saveQueue([a, record("c", file)]);
    await vi.waitFor(() => expect(reads()).toBeGreaterThan(0));
    await database.sweep();
    release();
    await queued;
    expect(await rawKeys(db, "tracks")).toEqual(["a", "c"]);

    await database.clearStoredQueue();
    expect(await rawKeys(db, "tracks")).toEqual([]);
  });

  it("audio that does not read back whole fails the write, names the tracks and keeps the lists", async () => {
    const { database, reopen } = testDatabase();
    await database.saveSavedPlaylists([{ id: "p", name: "Before", tracks: [record("a")] }]);
    // A full disk: the stored copies of b and c come out cut short, without any error.
    const put = FakeObjectStore.prototype.put;
    vi.spyOn(FakeObjectStore.prototype, "put").mockImplementation(function (
      this: IDBObjectStore,
      value: unknown,
      key?: IDBValidKey,
    ) {
      const audio = value as { id: string; audio?: Blob };
      if (this.name === "tracks" && audio.id !== "d") {
        return put.call(this, { ...audio, audio: audio.audio!.slice(0, 3) }, key);
      }
      return put.call(this, value, key);
    });
    const grown = [{ id: "p", name: "After", tracks: [record("a"), record("b"), record("c")] }];
    const write = database.saveSavedPlaylists([
      ...grown,
      { id: "q", name: "Q", tracks: [record("d")] },
    ]);
    await expect(write).rejects.toThrow(AudioNotKept);
    vi.restoreAllMocks();

    expect([...database.unkeptTitles.value].sort()).toEqual(["b", "c"]);
    expect(database.unsavedStores.value).toEqual(new Set(["savedPlaylists"]));
    // The lists the coach saw are kept; the tracks whose audio was not kept are named at load.
    const restarted = reopen();
    const loaded = await restarted.loadSavedPlaylists();
    expect(loaded.map((list) => [list.name, ids(list.tracks)])).toEqual([
      ["After", ["a"]],
      ["Q", ["d"]],
    ]);
    expect(restarted.missingAudio.value.map((missing) => missing.title).sort()).toEqual(["b", "c"]);
    const db = await database.open();
    expect(await rawKeys(db, "tracks")).not.toContain("b");

    await database.saveSavedPlaylists(grown);
    expect(database.unkeptTitles.value).toEqual([]);
    expect(database.unsavedStores.value).toEqual(new Set());
  });

  it("after a restart, tracks whose audio is gone are left out, reported, and dropped from the records", async () => {
    const { database, reopen } = testDatabase();
    const [a, b] = [record("a"), record("b")];
    await database.saveQueue([b, a]);
    await database.saveSavedPlaylists([{ id: "p", name: "Floor", tracks: [a, b] }]);
    const db = await database.open();
    const gone = db.transaction("tracks", "readwrite");
    gone.objectStore("tracks").delete("b");
    await new Promise((resolve) => (gone.oncomplete = resolve));

    const restarted = reopen();
    const queue = await restarted.loadQueue();
    const lists = await restarted.loadSavedPlaylists();
    expect(ids(queue)).toEqual(["a"]);
    expect(lists.map((list) => ids(list.tracks))).toEqual([["a"]]);
    expect(restarted.missingAudio.value).toEqual([
      { title: "b", playlist: null },
      { title: "b", playlist: "Floor" },
    ]);

    await restarted.saveQueue(queue);
    await restarted.saveSavedPlaylists(lists);
    expect(ids(await rawRecords(db, "currentQueue"))).toEqual(["a"]);
    const [saved] = (await rawRecords(db, "savedPlaylists")) as unknown as StoredPlaylist[];
    expect(ids(saved!.tracks)).toEqual(["a"]);
    expect(reopen().missingAudio.value).toEqual([]);
  });

  it("records that carry their audio load, and are moved into the tracks store on the first write", async () => {
    const { database, reopen } = testDatabase();
    const db = await database.open();
    const old = db.transaction(["currentQueue", "savedPlaylists"], "readwrite");
    old.objectStore("currentQueue").put({
      id: "q1",
      title: "Vault",
      fileName: "Vault.wav",
      durationSeconds: 5,
      uploadedAt: "2024-01-01T00:00:00.000Z",
      fileData: new TextEncoder().encode("vault bytes").buffer,
      fileType: "audio/wav",
    });
    const legacyTrack = (id: string, bytes: string) => ({
      id,
      title: id,
      fileName: `${id}.wav`,
      durationSeconds: 5,
      uploadedAt: "2024-01-01T00:00:00.000Z",
      file: new File([bytes], `${id}.wav`, { type: "audio/wav" }),
    });
    // An older build on a full disk left t2's audio empty.
    old.objectStore("savedPlaylists").put({
      id: "p",
      name: "Beam",
      tracks: [legacyTrack("t1", "beam bytes"), legacyTrack("t2", "")],
    });
    await new Promise((resolve) => (old.oncomplete = resolve));

    const restarted = reopen();
    const queue = await restarted.loadQueue();
    const lists = await restarted.loadSavedPlaylists();
    expect(await queue[0]!.file.text()).toBe("vault bytes");
    expect(lists.map((list) => ids(list.tracks))).toEqual([["t1"]]);
    expect(restarted.missingAudio.value).toEqual([{ title: "t2", playlist: "Beam" }]);

    await restarted.saveQueue(queue);
    await restarted.saveSavedPlaylists(lists);
    expect(await rawKeys(db, "tracks")).toEqual(["q1", "t1"]);
    const [queued] = (await rawRecords(db, "currentQueue")) as unknown as StoredTrack[];
    expect(queued!.fileData.byteLength).toBe(0);

    const again = reopen();
    expect(await (await again.loadQueue())[0]!.file.text()).toBe("vault bytes");
    expect(await (await again.loadSavedPlaylists())[0]!.tracks[0]!.file.text()).toBe("beam bytes");
  });

  it("a load counts its tracks as progress and ends with none", async () => {
    const { database, reopen } = testDatabase();
    await database.saveSavedPlaylists([playlist("p", "t1", "t2", "t3")]);
    const restarted = reopen();
    const seen: Array<StorageProgress | null> = [];
    const stop = effect(() => void seen.push(restarted.progress.value));
    await restarted.loadSavedPlaylists();
    stop();
    expect(seen[1]).toEqual({ task: "loading", done: 0, total: 3 });
    expect(seen.at(-1)).toBeNull();
  });
});

describe("measured loudness and waveform", () => {
  const analysis = { loudnessLufs: -14.2, truePeakDbtp: -0.8, peaks: [0, 0.5, 1] };

  it("are added to a stored track by rewriting its record alone, and come back after a restart in both lists", async () => {
    const { database, reopen } = testDatabase();
    const plain = record("a");
    await database.saveQueue([plain]);
    await database.saveSavedPlaylists([{ id: "p", name: "Floor", tracks: [plain] }]);

    const measured = { ...plain, ...analysis };
    const writes = await countWrites(async () => {
      await database.saveQueue([measured]);
      await database.saveSavedPlaylists([{ id: "p", name: "Floor", tracks: [measured] }]);
    });
    expect(writes).toEqual([
      ["currentQueue", "put", "a"],
      ["savedPlaylists", "put", "p"],
    ]);

    const restarted = reopen();
    const [queued] = await restarted.loadQueue();
    const [list] = await restarted.loadSavedPlaylists();
    for (const loaded of [queued!, list!.tracks[0]!]) {
      expect(loaded).toMatchObject(analysis);
      expect(await loaded.file.text()).toBe("bytes of a");
    }
    expect(await countWrites(() => restarted.saveQueue([queued!]))).toEqual([]);
  });

  it("a record stored before them loads without them, and a damaged one is read as not measured", async () => {
    const { database, reopen } = testDatabase();
    await database.saveQueue([record("a"), { ...record("b"), ...analysis }]);
    const db = await database.open();
    const damage = db.transaction(["currentQueue"], "readwrite");
    const b = (await requestResult(damage.objectStore("currentQueue").get("b"))) as StoredTrack;
    damage.objectStore("currentQueue").put({ ...b, peaks: "loud" });
    await new Promise((resolve) => (damage.oncomplete = resolve));

    const loaded = await reopen().loadQueue();
    expect(ids(loaded)).toEqual(["a", "b"]);
    for (const track of loaded) {
      expect(track).not.toHaveProperty("peaks");
      expect(track).not.toHaveProperty("loudnessLufs");
      expect(track.durationSeconds).toBe(42);
    }
  });
});

describe("a routine's own settings", () => {
  const routine = {
    startSeconds: 2,
    endSeconds: 5,
    fadeOutSeconds: 1.5,
    tempoPercent: 10,
    gainOffsetDb: -3,
  };

  it("an edit rewrites only the edited records and comes back after a restart in both lists", async () => {
    const { database, reopen } = testDatabase();
    const plain = record("a");
    const untouched = record("b");
    await database.saveQueue([plain, untouched]);
    await database.saveSavedPlaylists([{ id: "p", name: "Floor", tracks: [plain] }]);

    const edited = { ...plain, ...routine };
    const writes = await countWrites(async () => {
      await database.saveQueue([edited, untouched]);
      await database.saveSavedPlaylists([{ id: "p", name: "Floor", tracks: [edited] }]);
    });
    expect(writes).toEqual([
      ["currentQueue", "put", "a"],
      ["savedPlaylists", "put", "p"],
    ]);

    const restarted = reopen();
    const [queued, other] = await restarted.loadQueue();
    const [list] = await restarted.loadSavedPlaylists();
    expect(queued).toMatchObject(routine);
    expect(list!.tracks[0]).toMatchObject(routine);
    expect(await queued!.file.text()).toBe("bytes of a");
    for (const field of Object.keys(routine)) expect(other).not.toHaveProperty(field);
  });

  it("a record written before these settings existed loads as it was, and a damaged field reads as unset", async () => {
    const { database, reopen } = testDatabase();
    await database.saveQueue([record("a"), record("b")]);
    const db = await database.open();
    const change = db.transaction(["currentQueue"], "readwrite");
    const b = (await requestResult(change.objectStore("currentQueue").get("b"))) as StoredTrack;
    change.objectStore("currentQueue").put({ ...b, tempoPercent: "fast", endSeconds: 30 });
    await new Promise((resolve) => (change.oncomplete = resolve));

    const [a, damaged] = await reopen().loadQueue();
    expect(Object.keys(a!).sort()).toEqual(Object.keys(record("a")).sort());
    expect(damaged).not.toHaveProperty("tempoPercent");
    expect(damaged!.endSeconds).toBe(30);
  });
});

describe("meet rules", () => {
  it("a routine's rule, its meet entry and a playlist's default come back after a restart, and only their records are rewritten", async () => {
    const { database, reopen } = testDatabase();
    const plain = record("a");
    const untouched = record("b");
    await database.saveQueue([plain, untouched]);
    await database.saveSavedPlaylists([{ id: "p", name: "Floor", tracks: [plain] }]);

    const rule = {
      ruleProfile: "custom",
      ruleMaxSeconds: 75,
      ruleTimedFrom: "sound" as const,
      entryGymnast: "Ana Silva",
      entryClub: "Northside",
    };
    const edited = { ...plain, ...rule };
    const writes = await countWrites(async () => {
      await database.saveQueue([edited, untouched]);
      await database.saveSavedPlaylists([
        { id: "p", name: "Floor", ruleProfile: "wag-floor", tracks: [edited] },
      ]);
    });
    expect(writes).toEqual([
      ["currentQueue", "put", "a"],
      ["savedPlaylists", "put", "p"],
    ]);

    const restarted = reopen();
    const [queued, other] = await restarted.loadQueue();
    const [list] = await restarted.loadSavedPlaylists();
    expect(queued).toMatchObject(rule);
    expect(list).toMatchObject({ ruleProfile: "wag-floor" });
    expect(list!.tracks[0]).toMatchObject(rule);
    expect(other).not.toHaveProperty("ruleProfile");
  });

  it("a rule this player does not know reads as none", async () => {
    const { database, reopen } = testDatabase();
    await database.saveQueue([{ ...record("a"), ruleProfile: "trampoline" }]);
    const [loaded] = await reopen().loadQueue();
    expect(loaded).not.toHaveProperty("ruleProfile");
  });
});

describe("nothing lost", () => {
  const rawKeys = async (db: IDBDatabase, store: string) =>
    (await requestResult(db.transaction(store).objectStore(store).getAllKeys())).sort();

  it("a second page on the same store never deletes a playlist it did not read", async () => {
    const stored = testDatabase();
    await stored.database.saveSavedPlaylists([playlist("p1", "t1")]);
    const windowA = stored.reopen();
    const windowB = stored.reopen();
    const [seenByA] = await windowA.loadSavedPlaylists();
    const seenByB = await windowB.loadSavedPlaylists();
    await windowB.saveSavedPlaylists([...seenByB, playlist("p2", "t2")]);

    await windowA.saveSavedPlaylists([{ ...seenByA!, name: "Beam" }]);

    const loaded = await stored.reopen().loadSavedPlaylists();
    expect(loaded.map((list) => [list.name, ids(list.tracks)])).toEqual([
      ["Beam", ["t1"]],
      ["List p2", ["t2"]],
    ]);
    expect(await rawKeys(await windowA.open(), "tracks")).toEqual(["t1", "t2"]);
    // What a page read is still its own to delete.
    await windowA.saveSavedPlaylists([]);
    expect(ids(await stored.reopen().loadSavedPlaylists())).toEqual(["p2"]);
  });

  it("a change to the queue and the playlists in one turn lands whole or not at all", async () => {
    const { database, reopen } = testDatabase();
    const a = record("a");
    await database.saveQueue([a]);
    await database.saveSavedPlaylists([{ id: "p", name: "Floor", tracks: [a] }]);
    const trimmed = { ...a, startSeconds: 5, endSeconds: 30 };
    const put = FakeObjectStore.prototype.put;
    vi.spyOn(FakeObjectStore.prototype, "put").mockImplementation(function (
      this: IDBObjectStore,
      value: unknown,
      key?: IDBValidKey,
    ) {
      if (this.name === "savedPlaylists") throw new DOMException("Disk full", "QuotaExceededError");
      return put.call(this, value, key);
    });
    const writes = [
      database.saveQueue([trimmed]),
      database.saveSavedPlaylists([{ id: "p", name: "Floor", tracks: [trimmed] }]),
    ];
    await Promise.all(writes.map((write) => expect(write).rejects.toThrow("Disk full")));
    vi.restoreAllMocks();
    const restarted = reopen();
    expect((await restarted.loadQueue())[0]!.startSeconds).toBeUndefined();

    await database.saveQueue([trimmed]);
    await database.saveSavedPlaylists([{ id: "p", name: "Floor", tracks: [trimmed] }]);
    const again = reopen();
    expect((await again.loadQueue())[0]!.startSeconds).toBe(5);
    expect((await again.loadSavedPlaylists())[0]!.tracks[0]!.endSeconds).toBe(30);
  });

  it("a playlist is stored before its audio: cut off while storing, it loads with the tracks whose audio is whole", async () => {
    const { database, reopen } = testDatabase();
    const { file, reads } = slowFile("late.mp3");
    void database.saveSavedPlaylists([
      { id: "p", name: "Vault", tracks: [record("a"), record("late", file)] },
    ]);
    await vi.waitFor(() => expect(reads()).toBeGreaterThan(0));

    // The player is gone here; the next start sees what reached the store.
    const restarted = reopen();
    const loaded = await restarted.loadSavedPlaylists();
    expect(loaded.map((list) => [list.name, ids(list.tracks)])).toEqual([["Vault", ["a"]]]);
    expect(restarted.missingAudio.value).toEqual([{ title: "late", playlist: "Vault" }]);
  });

  it("audio left by a write cut off is swept at start, audio a list names is kept", async () => {
    const { database, reopen } = testDatabase();
    await database.saveQueue([record("a")]);
    const db = await database.open();
    const transaction = db.transaction("tracks", "readwrite");
    const objects = transaction.objectStore("tracks");
    objects.put({ id: "orphan", fileName: "o.wav", fileType: "", size: 1, audio: new Blob(["o"]) });
    objects.put({ id: "cut/piece/1", trackId: "cut", index: 1, audio: new Blob(["piece"]) });
    await new Promise((resolve) => (transaction.oncomplete = resolve));

    await reopen().sweep();
    expect(await rawKeys(db, "tracks")).toEqual(["a"]);
  });
});
