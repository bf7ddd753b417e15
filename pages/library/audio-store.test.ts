import { IDBFactory, IDBObjectStore as FakeObjectStore } from "fake-indexeddb";
import { effect } from "@preact/signals-core";
import { afterEach, describe, expect, it, vi } from "vitest";
import {
  AudioNotKept,
  PROVEN_KEY,
  pieceBounds,
  pieceId,
  pieceOwner,
  storePiece,
} from "./audio-store";
import { createLocalDatabase, type QueueTrackRecord, type StorageProgress } from "./database";
import { requestResult } from "./idb-requests";

afterEach(() => vi.restoreAllMocks());

// Pieces of 4 bytes, so a few letters make a track of several pieces.
const PIECE = 4;

function pieced() {
  const factory = new IDBFactory();
  const make = () =>
    createLocalDatabase({
      indexedDB: () => factory,
      logWriteFailure: () => {},
      audioPieceBytes: PIECE,
    });
  return { database: make(), reopen: make };
}

function record(id: string, bytes: string | Blob = `audio of ${id}`): QueueTrackRecord {
  return {
    id,
    title: id,
    fileName: `${id}.wav`,
    durationSeconds: 30,
    uploadedAt: "2024-05-01T09:30:00.000Z",
    file: new File([bytes], `${id}.wav`, { type: "audio/wav" }),
  };
}

async function audioKeys(db: IDBDatabase): Promise<string[]> {
  const keys = await requestResult(db.transaction("tracks").objectStore("tracks").getAllKeys());
  return (keys as string[]).sort();
}

/** Makes the put of the pieces that `spoil` picks fail or come out cut short. */
function spoilPieces(spoil: (piece: { id: string; audio: Blob }) => Blob | "fail" | null) {
  const put = FakeObjectStore.prototype.put;
  vi.spyOn(FakeObjectStore.prototype, "put").mockImplementation(function (
    this: IDBObjectStore,
    value: unknown,
    key?: IDBValidKey,
  ) {
    const piece = value as { id: string; audio?: Blob };
    const spoiled = this.name === "tracks" && piece.audio ? spoil(piece as never) : null;
    if (spoiled === "fail") throw new DOMException("Quota exceeded", "QuotaExceededError");
    return put.call(this, spoiled ? { ...piece, audio: spoiled } : value, key);
  });
}

describe("cutting audio into pieces", () => {
  it.each([
    [0, [[0, 0]]],
    [1, [[0, 1]]],
    [3, [[0, 3]]],
    [4, [[0, 4]]],
    [
      5,
      [
        [0, 4],
        [4, 5],
      ],
    ],
    [
      9,
      [
        [0, 4],
        [4, 8],
        [8, 9],
      ],
    ],
  ])("%i bytes give the pieces %j", (size, bounds) => {
    expect(pieceBounds(size, PIECE)).toEqual(bounds);
  });

  it.each([
    ["a", null],
    [pieceId("a", 3), "a"],
    [pieceId("3f2b-77/x", 12), "3f2b-77/x"],
    ["a/piece/", null],
    [7, null],
  ])("the key %j belongs to the track %j", (key, owner) => {
    expect(pieceOwner(key)).toBe(owner);
  });
});

describe("audio kept in pieces", () => {
  it.each([
    ["empty", "", []],
    ["shorter than a piece", "abc", []],
    ["exactly one piece", "abcd", []],
    ["one byte over", "abcde", [1]],
    ["several pieces, the last short", "abcdefghijk", [1, 2]],
  ])(
    "%s: the further pieces are records of their own, and a restart reads every byte",
    async (_, bytes, further) => {
      const { database, reopen } = pieced();
      await database.saveQueue([record("t", bytes)]);
      const db = await database.open();
      expect(await audioKeys(db)).toEqual(["t", ...further.map((i) => pieceId("t", i))].sort());
      const stored = await requestResult(db.transaction("tracks").objectStore("tracks").get("t"));
      expect(stored).toMatchObject({ id: "t", size: bytes.length, fileName: "t.wav" });
      expect((stored as { audio: Blob }).audio.size).toBe(Math.min(PIECE, bytes.length));

      const [loaded] = await reopen().loadQueue();
      expect(await loaded!.file.text()).toBe(bytes);
      expect(loaded!.file).toMatchObject({ name: "t.wav", type: "audio/wav", size: bytes.length });
      // What plays in this session is the stored copy too, with the same bytes.
      expect(await database.storedAudio.value.get("t")!.text()).toBe(bytes);
    },
  );

  it("reads one piece of the file at a time", async () => {
    const { database } = pieced();
    const file = new File(["abcdefghijklmnop"], "long.wav", { type: "audio/wav" });
    let reading = 0;
    let most = 0;
    const slice = file.slice.bind(file);
    file.slice = (...args: Parameters<Blob["slice"]>) => {
      const part = slice(...args);
      const read = part.arrayBuffer.bind(part);
      part.arrayBuffer = async () => {
        most = Math.max(most, ++reading);
        await new Promise((resolve) => setTimeout(resolve, 0));
        const bytes = await read();
        reading -= 1;
        return bytes;
      };
      return part;
    };
    await database.saveQueue([{ ...record("long"), file }]);
    expect(most).toBe(1);
    expect(await database.storedAudio.value.get("long")!.text()).toBe("abcdefghijklmnop");
  });

  it.each([
    [
      "a further piece comes out cut short",
      (p: { id: string; audio: Blob }) => (p.id === pieceId("b", 2) ? p.audio.slice(0, 1) : null),
    ],
    [
      "a further piece comes out empty",
      (p: { id: string; audio: Blob }) => (p.id === pieceId("b", 1) ? new Blob([]) : null),
    ],
    [
      "the track's own piece comes out cut short",
      (p: { id: string; audio: Blob }) => (p.id === "b" ? p.audio.slice(0, 2) : null),
    ],
    [
      "a piece cannot be written",
      (p: { id: string; audio: Blob }) => (p.id === pieceId("b", 1) ? ("fail" as const) : null),
    ],
  ])(
    "%s: the write fails naming the track, no piece of it stays, the list names it as missing",
    async (_, spoil) => {
      const { database, reopen } = pieced();
      await database.saveSavedPlaylists([{ id: "p", name: "Before", tracks: [record("a")] }]);
      spoilPieces(spoil);
      const write = database.saveSavedPlaylists([
        { id: "p", name: "After", tracks: [record("a"), record("b", "0123456789")] },
      ]);
      await expect(write).rejects.toThrow(AudioNotKept);
      vi.restoreAllMocks();

      expect(database.unkeptTitles.value).toEqual(["b"]);
      expect(database.unsavedStores.value).toEqual(new Set(["savedPlaylists"]));
      const db = await database.open();
      expect((await audioKeys(db)).filter((key) => key === "b" || pieceOwner(key) === "b")).toEqual(
        [],
      );
      const restarted = reopen();
      const lists = await restarted.loadSavedPlaylists();
      expect(lists.map((list) => [list.name, list.tracks.map((t) => t.id)])).toEqual([
        ["After", ["a"]],
      ]);
      expect(restarted.missingAudio.value).toEqual([{ title: "b", playlist: "After" }]);
    },
  );

  it("a file that cannot be read to its end fails the write and leaves no piece behind", async () => {
    const { database } = pieced();
    const file = new File(["abcdefghij"], "stick.wav", { type: "audio/wav" });
    const slice = file.slice.bind(file);
    file.slice = (start?: number, end?: number) => {
      const part = slice(start, end);
      if ((start ?? 0) >= 8) part.arrayBuffer = () => Promise.reject(new Error("stick removed"));
      return part;
    };
    await expect(database.saveQueue([{ ...record("s"), file }])).rejects.toThrow(AudioNotKept);
    expect(await audioKeys(await database.open())).toEqual([]);
  });

  it.each([
    ["a further piece is gone", (objects: IDBObjectStore) => objects.delete(pieceId("t", 1))],
    [
      "a further piece is cut short",
      async (objects: IDBObjectStore) => {
        const key = pieceId("t", 2);
        const piece = (await requestResult(objects.get(key))) as { audio: Blob };
        objects.put({ ...piece, audio: piece.audio.slice(0, 1) });
      },
    ],
    [
      "the record counts fewer pieces than the audio needs",
      async (objects: IDBObjectStore) => {
        const track = (await requestResult(objects.get("t"))) as { pieces: number };
        objects.put({ ...track, pieces: 2 });
      },
    ],
  ])("after a restart, a track whose %s is left out and reported", async (_, damage) => {
    const { database, reopen } = pieced();
    await database.saveQueue([record("t", "abcdefghij"), record("u")]);
    const db = await database.open();
    const transaction = db.transaction("tracks", "readwrite");
    await damage(transaction.objectStore("tracks"));
    await new Promise((resolve) => (transaction.oncomplete = resolve));

    const restarted = reopen();
    expect((await restarted.loadQueue()).map((t) => t.id)).toEqual(["u"]);
    expect(restarted.missingAudio.value).toEqual([{ title: "t", playlist: null }]);
  });

  it("a track's pieces go with its audio, and pieces left by a broken write are cleared", async () => {
    const { database } = pieced();
    const db = await database.open();
    // Pieces of a write that never reached the track's own record.
    const left = db.transaction("tracks", "readwrite");
    left
      .objectStore("tracks")
      .put({ id: pieceId("lost", 1), trackId: "lost", index: 1, audio: new Blob(["xx"]) });
    await new Promise((resolve) => (left.oncomplete = resolve));

    await database.saveQueue([record("a", "abcdefgh"), record("b", "0123456789")]);
    expect(await audioKeys(db)).toEqual(
      ["a", "b", pieceId("a", 1), pieceId("b", 1), pieceId("b", 2)].sort(),
    );
    await database.saveQueue([record("b", "0123456789")]);
    expect(await audioKeys(db)).toEqual(["b", pieceId("b", 1), pieceId("b", 2)].sort());
    await database.clearStoredQueue();
    expect(await audioKeys(db)).toEqual([]);
  });

  it("a start reads no byte of copies proven whole, and proves once the copies of an earlier store", async () => {
    const { database, reopen } = pieced();
    await database.saveQueue([record("t", "abcdefghij"), record("u")]);
    const reads = vi.spyOn(Blob.prototype, "arrayBuffer");
    const loadedIds = async (db: ReturnType<typeof reopen>) =>
      (await db.loadQueue()).map((track) => track.id);

    expect(await loadedIds(reopen())).toEqual(["t", "u"]);
    expect(reads).not.toHaveBeenCalled();

    // A store kept before proofs were: every piece's end is read once, then the proof is kept.
    const db = await database.open();
    const forget = db.transaction("playlists", "readwrite");
    forget.objectStore("playlists").delete(PROVEN_KEY);
    await new Promise((resolve) => (forget.oncomplete = resolve));
    const older = reopen();
    expect(await loadedIds(older)).toEqual(["t", "u"]);
    // Three pieces of 4 bytes each for t's 10 and u's 10.
    expect(reads).toHaveBeenCalledTimes(6);
    await older.sweep();
    reads.mockClear();
    expect(await loadedIds(reopen())).toEqual(["t", "u"]);
    expect(reads).not.toHaveBeenCalled();
  });

  it("a copy stored again under a proven id is vouched for by no proof until it is read back", async () => {
    const factory = new IDBFactory();
    // Once cut off, a page stores a track's own record and then never goes on: the moment a
    // crash leaves a copy written but not yet read back.
    let cutOff = false;
    const make = () =>
      createLocalDatabase({
        indexedDB: () => factory,
        logWriteFailure: () => {},
        audioPieceBytes: PIECE,
        pieceWriter: () => ({
          async store(db, request) {
            await storePiece(db, request);
            if (cutOff && !("trackId" in request.value)) await new Promise(() => {});
          },
          close() {},
        }),
      });
    const database = make();
    await database.saveQueue([record("t", "abcdefghij")]);
    const started = make();
    await started.loadQueue();
    await started.sweep();
    const db = await database.open();
    const proof = async () => {
      const get = db.transaction("playlists").objectStore("playlists").get(PROVEN_KEY);
      return ((await requestResult(get)) as { ids?: string[] } | undefined)?.ids ?? [];
    };
    expect(await proof()).toEqual(["t"]);
    await database.saveQueue([]);

    cutOff = true;
    void database.saveQueue([record("t", "klmnopqrst")]);
    await vi.waitFor(async () => expect(await audioKeys(db)).toContain("t"));
    expect(await proof()).toEqual([]);
  });

  it("audio stored in one piece before pieces existed still loads and plays", async () => {
    const { database, reopen } = pieced();
    const db = await database.open();
    const old = db.transaction(["tracks", "currentQueue"], "readwrite");
    old.objectStore("tracks").put({
      id: "old",
      fileName: "Old.wav",
      fileType: "audio/wav",
      size: 11,
      audio: new Blob(["older bytes"], { type: "audio/wav" }),
      storedAt: "2024-01-01T00:00:00.000Z",
    });
    old.objectStore("currentQueue").put({
      id: "old",
      title: "Old",
      fileName: "Old.wav",
      durationSeconds: 5,
      uploadedAt: "2024-01-01T00:00:00.000Z",
      fileData: new ArrayBuffer(0),
      fileType: "audio/wav",
      audioSize: 11,
    });
    await new Promise((resolve) => (old.oncomplete = resolve));

    const restarted = reopen();
    const [loaded] = await restarted.loadQueue();
    expect(await loaded!.file.text()).toBe("older bytes");
    // Written again unchanged: it stays the one record it was.
    await restarted.saveQueue([loaded!]);
    expect(await audioKeys(db)).toEqual(["old"]);
  });

  it("storing counts bytes as each piece is kept, and ends with no progress", async () => {
    const { database } = pieced();
    const seen: Array<StorageProgress | null> = [];
    const stop = effect(() => void seen.push(database.progress.value));
    await database.saveQueue([record("a", "abcdefghij"), record("b", "xyz")]);
    stop();
    const storing = seen.filter((step): step is StorageProgress => step !== null);
    expect(storing[0]).toEqual({
      task: "storing",
      done: 0,
      total: 2,
      bytesDone: 0,
      bytesTotal: 13,
    });
    const bytes = storing.map((step) => step.bytesDone!);
    expect(bytes).toEqual([...bytes].sort((x, y) => x - y));
    expect(new Set(bytes).size).toBeGreaterThan(3);
    expect(seen.at(-1)).toBeNull();
  });
});

describe("a writer that lets go of its pieces later", () => {
  it.each([
    // Tracks of several pieces: a writer each, the next track stored while one waits.
    [
      "large",
      "audio of a, long",
      "audio of b, long",
      [
        "store 1",
        "store 1",
        "store 1",
        "store 1",
        "close 1",
        "store 2",
        "store 2",
        "store 2",
        "store 2",
        "close 2",
      ],
      2,
    ],
    // Short tracks share one writer: starting one costs more than storing them.
    ["small", "a", "b", ["store 1", "store 1", "close 1"], 1],
  ])(
    "%s tracks: a copy is read back only once its writer let go",
    async (_case, a, b, order, writersEnded) => {
      const factory = new IDBFactory();
      const events: string[] = [];
      const letGo: Array<() => void> = [];
      let writers = 0;
      const database = createLocalDatabase({
        indexedDB: () => factory,
        logWriteFailure: () => {},
        audioPieceBytes: 5,
        pieceWriter: () => {
          const writer = ++writers;
          return {
            async store(db, request) {
              events.push(`store ${writer}`);
              await storePiece(db, request);
            },
            close() {
              events.push(`close ${writer}`);
              return new Promise<void>((resolve) => letGo.push(resolve));
            },
          };
        },
      });
      const saved = database.saveQueue([record("a", a), record("b", b)]);
      while (letGo.length < writersEnded) await new Promise((r) => setTimeout(r, 1));
      expect(events).toEqual(order);
      // Every piece is stored, no copy read back nor counted as kept.
      expect(database.storedAudio.value.size).toBe(0);
      expect(database.progress.value?.done).toBe(0);
      for (const resolve of [...letGo].reverse()) resolve();
      await saved;
      expect([...database.storedAudio.value.keys()]).toEqual(["a", "b"]);
      expect(await database.storedAudio.value.get("b")!.text()).toBe(b);
    },
  );
});
