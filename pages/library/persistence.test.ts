import { IDBObjectStore as FakeObjectStore } from "fake-indexeddb";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { LocalDatabase } from "./database";
import type { Library } from "./library";
import type { QueueStore } from "./queue-store";
import {
  audioFile,
  fakeSession,
  flush,
  testDatabase,
  testLibrary,
  track,
  unreadableFile,
} from "../testing/library-fakes";
import type { Playlist } from "./track";

let stop = () => {};
let library: Library;
let store: QueueStore;
const errors: Array<[string, unknown]> = [];

/** A fresh page's library over `database`, not started. */
function page(database: LocalDatabase): void {
  library = testLibrary({ database });
  store = library.queue;
}

function start(database: LocalDatabase): Promise<void> {
  page(database);
  stop = library.persistence.start({
    makeUrl: (file) => `blob:restored/${file.name}`,
    logError: (text, error) => errors.push([text, error]),
  });
  return waitForLoads();
}

async function waitForLoads(): Promise<void> {
  const { queueLoaded, savedPlaylistsLoaded } = library.persistence;
  while (!queueLoaded.value || !savedPlaylistsLoaded.value) await flush();
}

/** Stops this page and starts another on the same stored data, as after closing the player. */
async function restart(stored: ReturnType<typeof testDatabase>): Promise<LocalDatabase> {
  await stored.database.settled();
  stop();
  const database = stored.reopen();
  await start(database);
  return database;
}

/**
 * A page that stored the queue a, b and the playlist "Kept" holding `playlistTracks`, then closed;
 * the next page starts from a fresh store on the same data.
 */
async function closedWithStoredLists(playlistTracks: Playlist["tracks"]) {
  const stored = testDatabase();
  await start(stored.database);
  store.setQueue([track("a"), track("b")]);
  library.savedPlaylists.value = [{ id: "p", name: "Kept", tracks: playlistTracks }];
  await stored.database.settled();
  stop();
  return stored;
}

beforeEach(() => {
  page(testDatabase().database);
  errors.length = 0;
});

afterEach(() => {
  vi.restoreAllMocks();
  stop();
});

const ids = (list: ReadonlyArray<{ id: string }>) => list.map((item) => item.id);

describe("a restart brings back", () => {
  it("the queue in order, its first track current, labels reading Uploaded Track", async () => {
    const stored = testDatabase();
    await start(stored.database);
    const cloud = { ...track("c", "Cloud"), sub: "Cloud Track" };
    store.setQueue([track("a", "Floor"), track("b", "Beam"), cloud]);
    store.setQueue(store.queue.value, "Level 4");

    await restart(stored);
    expect(ids(store.queue.value)).toEqual(["a", "b", "c"]);
    expect(store.queue.value.map((t) => [t.title, t.sub, t.url])).toEqual([
      ["Floor", "Uploaded Track", "blob:restored/Floor.mp3"],
      ["Beam", "Uploaded Track", "blob:restored/Beam.mp3"],
      ["Cloud", "Uploaded Track", "blob:restored/Cloud.mp3"],
    ]);
    expect(store.queueName.value).toBe("Untitled Playlist");
    expect(errors).toEqual([]);
  });

  it("the saved playlists with names, tracks and audio", async () => {
    const stored = testDatabase();
    await start(stored.database);
    library.savedPlaylists.value = [
      { id: "p2", name: "Vault", tracks: [track("v2"), track("v1")] },
      { id: "p1", name: "Empty", tracks: [] },
    ];
    await restart(stored);
    expect(library.savedPlaylists.value.map((p) => [p.id, p.name, ids(p.tracks)])).toEqual([
      ["p2", "Vault", ["v2", "v1"]],
      ["p1", "Empty", []],
    ]);
    expect(await library.savedPlaylists.value[0]!.tracks[0]!.file.text()).toBe("v2.mp3");
  });

  it.each([
    ["a cleared queue as empty", () => void store.setQueue([])],
    ["no playlists after the last one was deleted", () => void (library.savedPlaylists.value = [])],
  ])("%s", async (_case, empty) => {
    const stored = testDatabase();
    await start(stored.database);
    store.setQueue([track("a")]);
    library.savedPlaylists.value = [{ id: "p", name: "Only", tracks: [track("t")] }];
    await stored.database.settled();
    empty();
    await restart(stored);
    expect(store.queue.value.length + library.savedPlaylists.value.length).toBe(1);
  });

  it("without writing the loaded lists back", async () => {
    const stored = testDatabase();
    await start(stored.database);
    store.setQueue([track("a"), track("b")]);
    library.savedPlaylists.value = [{ id: "p", name: "P", tracks: [track("t")] }];
    await stored.database.settled();
    const puts = vi.spyOn(FakeObjectStore.prototype, "put");
    const reads = vi.spyOn(File.prototype, "arrayBuffer");
    const database = await restart(stored);
    await database.settled();
    expect(puts).not.toHaveBeenCalled();
    expect(reads).not.toHaveBeenCalled();
    expect(ids(store.queue.value)).toEqual(["a", "b"]);
  });

  it("the last of several quick reorders", async () => {
    const stored = testDatabase();
    await start(stored.database);
    const [a, b, c] = [track("a"), track("b"), track("c")];
    store.setQueue([a, b, c]);
    store.setQueue([b, a, c]);
    store.setQueue([c, b, a]);
    store.setQueue([b, c, a]);
    await restart(stored);
    expect(ids(store.queue.value)).toEqual(["b", "c", "a"]);
  });
});

describe("a start-up read that fails or gets no answer", () => {
  /** Reads that fail, or never answer, until the test lets the store work again. */
  function troubledReads(database: LocalDatabase, trouble: "fails" | "hangs") {
    let working = false;
    const hang = () => new Promise<never>(() => {});
    const refuse = () => Promise.reject(new Error("Unable to open database file on disk"));
    const broken = trouble === "fails" ? refuse : hang;
    const reconnects: number[] = [];
    const troubled: LocalDatabase = {
      ...database,
      loadQueue: () => (working ? database.loadQueue() : broken()),
      loadSavedPlaylists: () => (working ? database.loadSavedPlaylists() : broken()),
      answers: () => (working ? database.answers() : broken()),
      reconnect: () => reconnects.push(1),
    };
    return { troubled, reconnects, mend: () => (working = true) };
  }

  /** Timers the test runs by hand: the retries and the store's deadline. */
  function manualTimers() {
    const waiting = new Map<number, () => void>();
    let next = 0;
    return {
      set: (run: () => void) => (waiting.set(++next, run), next),
      clear: (handle: unknown) => waiting.delete(handle as number),
      runAll() {
        const due = [...waiting.values()];
        waiting.clear();
        for (const run of due) run();
      },
    };
  }

  it.each(["fails", "hangs"] as const)(
    "when the store %s: it is said, nothing is written over what was not read, and once the store reads the lists come back with what the coach did meanwhile",
    async (trouble) => {
      const stored = await closedWithStoredLists([track("t")]);
      const { troubled, reconnects, mend } = troubledReads(stored.reopen(), trouble);
      const timers = manualTimers();
      page(troubled);
      stop = library.persistence.start({
        makeUrl: (file) => `blob:restored/${file.name}`,
        logError: (text, error) => errors.push([text, error]),
        timers,
      });
      await flush();
      timers.runAll(); // the store's deadline passes
      await flush();
      expect(library.persistence.unread.value).toBe(true);
      expect(library.notices.lines.value[0]).toMatch(/cannot be read on this device right now/);
      expect(errors.map(([text]) => text).sort()).toEqual([
        "Failed to load current playlist:",
        "Failed to load saved playlists:",
      ]);
      expect(reconnects.length > 0).toBe(trouble === "hangs");

      // The coach goes on meanwhile: a new queue and a new playlist, in memory only.
      store.setQueue([track("z")]);
      library.savedPlaylists.value = [{ id: "n", name: "Kept", tracks: [track("n1")] }];
      await troubled.settled();
      const untouched = stored.reopen();
      expect(ids(await untouched.loadQueue())).toEqual(["a", "b"]);
      expect(ids(await untouched.loadSavedPlaylists())).toEqual(["p"]);

      // Room again, or the holder gone: the next try reads.
      mend();
      timers.runAll();
      await waitUntilRead();
      expect(library.persistence.unread.value).toBe(false);
      expect(ids(store.queue.value)).toEqual(["z"]);
      expect(library.savedPlaylists.value.map((list) => [list.name, ids(list.tracks)])).toEqual([
        ["Kept", ["t"]],
        ["Kept 2", ["n1"]],
        ["Earlier session queue", ["a", "b"]],
      ]);
      await troubled.settled();
      const after = stored.reopen();
      expect(ids(await after.loadQueue())).toEqual(["z"]);
      const lists = await after.loadSavedPlaylists();
      expect(lists.map((list) => [list.name, ids(list.tracks)])).toEqual([
        ["Kept", ["t"]],
        ["Kept 2", ["n1"]],
        ["Earlier session queue", ["a", "b"]],
      ]);
      expect(after.missingAudio.value).toEqual([]);
    },
  );

  it("brings the stored queue back as it was when the coach had not set one up meanwhile", async () => {
    const stored = await closedWithStoredLists([]);
    const { troubled, mend } = troubledReads(stored.reopen(), "fails");
    const timers = manualTimers();
    page(troubled);
    stop = library.persistence.start({ logError: () => {}, timers });
    await flush();
    mend();
    timers.runAll();
    await waitUntilRead();
    expect(ids(store.queue.value)).toEqual(["a", "b"]);
    expect(ids(library.savedPlaylists.value)).toEqual(["p"]);
  });

  async function waitUntilRead(): Promise<void> {
    for (let i = 0; i < 200 && library.persistence.unread.value; i++) await flush();
    await flush();
  }
});

describe("a start-up load writes nothing back", () => {
  // A page going away while it loads (a reload, the window closing) fails its reads of the stored
  // audio, so the load finds every track's audio missing: writing that back emptied the lists
  // and deleted their audio.
  const failedAudioReads = (database: LocalDatabase) => {
    vi.spyOn(Blob.prototype, "arrayBuffer").mockRejectedValue(
      new DOMException("The I/O read operation failed.", "NotReadableError"),
    );
    return database;
  };
  const emptyReads = (database: LocalDatabase): LocalDatabase => ({
    ...database,
    loadQueue: () => Promise.resolve([]),
    loadSavedPlaylists: () => Promise.resolve([]),
  });

  it.each([
    ["finds nothing", emptyReads],
    ["cannot read the audio", failedAudioReads],
  ])(
    "when it %s: the stored lists and their audio are kept until the first change",
    async (_case, reads) => {
      const stored = await closedWithStoredLists([track("t")]);

      const reopened = stored.reopen();
      await start(reads(reopened));
      await reopened.settled();
      vi.restoreAllMocks();
      const untouched = stored.reopen();
      const queue = await untouched.loadQueue();
      expect(ids(queue)).toEqual(["a", "b"]);
      expect(queue.every((record) => record.file.size > 0)).toBe(true);
      expect(ids((await untouched.loadSavedPlaylists())[0]!.tracks)).toEqual(["t"]);
      expect(untouched.missingAudio.value).toEqual([]);

      // Records the load read are the page's to replace; records it never saw are kept.
      store.setQueue([track("z")]);
      await reopened.settled();
      expect(ids(await stored.reopen().loadQueue())).toEqual(
        reads === emptyReads ? ["z", "a", "b"] : ["z"],
      );
    },
  );
});

describe("not saved", () => {
  it("shows while the last write of a list failed and clears with the next successful one", async () => {
    const stored = testDatabase();
    await start(stored.database);
    const unreadable = unreadableFile("gone.mp3");
    store.setQueue([{ ...track("gone"), file: unreadable }]);
    await stored.database.settled();
    expect(library.persistence.notSaved.value).toBe(true);
    expect(stored.logged.map(([text]) => text)).toEqual(["Failed to save current playlist:"]);

    store.setQueue([track("ok")]);
    await stored.database.settled();
    expect(library.persistence.notSaved.value).toBe(false);
  });
});

describe("playlists imported while the stored ones load", () => {
  it("are kept after the stored ones", async () => {
    const stored = testDatabase();
    await start(stored.database);
    library.savedPlaylists.value = [{ id: "old", name: "Stored", tracks: [] }];
    await stored.database.settled();
    stop();

    page(stored.reopen());
    stop = library.persistence.start({ makeUrl: () => "blob:x" });
    const dropped: Playlist = { id: "new", name: "Dropped", tracks: [track("d")] };
    library.savedPlaylists.value = [dropped];
    await waitForLoads();
    expect(ids(library.savedPlaylists.value)).toEqual(["old", "new"]);
  });
});

describe("once audio is stored", () => {
  it("the queue and the playlists play from the stored copy; the current track when it moves on", async () => {
    const stored = testDatabase();
    await start(stored.database);
    const [a, b] = [track("a", "Floor"), track("b", "Beam")];
    library.savedPlaylists.value = [{ id: "p", name: "P", tracks: [a, b] }];
    store.setQueue([a, b]);
    const session = fakeSession();
    session.current.value = a;
    library.session.follow(session.hold);
    await stored.database.settled();
    await flush();

    const [queuedA, queuedB] = store.queue.value;
    expect(queuedA).toBe(a);
    expect(queuedB!.file).not.toBe(b.file);
    expect(queuedB!.url).toBe("blob:restored/Beam.mp3");
    expect(await queuedB!.file.text()).toBe("Beam.mp3");
    expect(library.savedPlaylists.value[0]!.tracks[1]).toBe(queuedB);
    expect(library.savedPlaylists.value[0]!.tracks[0]).toBe(a);

    session.current.value = queuedB!;
    await flush();
    expect(store.queue.value[1]).toBe(queuedB);
    expect(store.queue.value[0]!.file).not.toBe(a.file);
    expect(store.queue.value[0]).toBe(library.savedPlaylists.value[0]!.tracks[0]);
  });
});

describe("once audio is stored, a routine the element holds", () => {
  it("keeps its source until let go: the one a countdown leads into, beside the current one", async () => {
    const stored = testDatabase();
    await start(stored.database);
    const [a, b] = [track("a", "Floor"), track("b", "Beam")];
    store.setQueue([a, b]);
    const session = fakeSession();
    session.current.value = a;
    // B is made ready in the gap after A.
    session.sounding.value = [a, b];
    library.session.follow(session.hold);
    await stored.database.settled();
    await flush();
    expect(store.queue.value).toEqual([a, b]);
    expect(store.queue.value[1]).toBe(b);

    session.current.value = b;
    session.sounding.value = [b];
    await flush();
    expect(store.queue.value[1]).toBe(b);
    expect(store.queue.value[0]!.url).toBe("blob:restored/Floor.mp3");
  });
});

describe("the stored playlists at start", () => {
  /** Deletes a track's stored audio, as a cut-off write or a damaged store leaves it. */
  async function dropAudio(factory: IDBFactory, id: string): Promise<void> {
    const db = await new Promise<IDBDatabase>((resolve, reject) => {
      const request = factory.open("rivo-player-db");
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
    await new Promise<void>((resolve, reject) => {
      const transaction = db.transaction("tracks", "readwrite");
      transaction.objectStore("tracks").delete(id);
      transaction.oncomplete = () => resolve();
      transaction.onerror = () => reject(transaction.error);
    });
    db.close();
  }

  /** A restart whose playlists, once shown, meet `meanwhile` before their audio is looked up. */
  async function restartShowing(
    stored: ReturnType<typeof testDatabase>,
    meanwhile: () => void = () => {},
  ) {
    const database = stored.reopen();
    const seen: { whole: boolean; loaded: boolean; names: string[]; sizes: number[] }[] = [];
    const watched: LocalDatabase = {
      ...database,
      loadSavedPlaylists: (shown) =>
        database.loadSavedPlaylists((lists, whole) => {
          shown?.(lists, whole);
          seen.push({
            whole,
            loaded: library.persistence.savedPlaylistsLoaded.value,
            names: library.savedPlaylists.value.map((p) => p.name),
            sizes: library.savedPlaylists.value.flatMap((p) => p.tracks.map((t) => t.file.size)),
          });
          // Between the first screen's read and the rest.
          if (!whole) meanwhile();
        }),
    };
    await start(watched);
    return seen;
  }

  it("show before any track's audio is read, then play from the stored copies", async () => {
    const stored = await closedWithStoredLists([track("f", "Floor"), track("v", "Vault")]);
    const seen = await restartShowing(stored);
    // Shown on the records alone: the stand-ins carry no bytes, and the load is not over.
    expect(seen).toEqual([
      { whole: false, loaded: false, names: ["Kept"], sizes: [0, 0] },
      { whole: true, loaded: false, names: ["Kept"], sizes: [0, 0] },
    ]);
    const [kept] = library.savedPlaylists.value;
    expect(await Promise.all(kept!.tracks.map((t) => t.file.text()))).toEqual([
      "Floor.mp3",
      "Vault.mp3",
    ]);
    expect(kept!.tracks.map((t) => t.url)).toEqual([
      "blob:restored/Floor.mp3",
      "blob:restored/Vault.mp3",
    ]);
  });

  it("keep what the coach did before the audio was read, and leave out audio that is gone", async () => {
    const stored = await closedWithStoredLists([track("f", "Floor"), track("v", "Vault")]);
    await dropAudio(stored.factory, "v");
    await restartShowing(stored, () => {
      // The coach renames the playlist and sends it to the session at once.
      const [kept] = library.savedPlaylists.value;
      library.savedPlaylists.value = [{ ...kept!, name: "Meet" }];
      store.setQueue([...kept!.tracks]);
    });
    const [meet] = library.savedPlaylists.value;
    expect([meet!.name, ids(meet!.tracks), ids(store.queue.value)]).toEqual(["Meet", ["f"], ["f"]]);
    expect(await meet!.tracks[0]!.file.text()).toBe("Floor.mp3");
    expect(store.queue.value[0]!.file).toBe(meet!.tracks[0]!.file);
    expect(library.persistence.notSaved.value).toBe(false);
    // The rename is written; the audio that stayed is not stored again over itself.
    await stored.database.settled();
    await library.database.settled();
    stop();
    await start(stored.reopen());
    // The stored queue the coach replaced is kept as a playlist of its own.
    expect(library.savedPlaylists.value.map((p) => [p.name, ids(p.tracks)])).toEqual([
      ["Meet", ["f"]],
      ["Earlier session queue", ["a", "b"]],
    ]);
    expect(ids(store.queue.value)).toEqual(["f"]);
    expect(await library.savedPlaylists.value[0]!.tracks[0]!.file.text()).toBe("Floor.mp3");
  });

  it("of a season: the first screen's first, the rest after the coach's changes to it", async () => {
    const stored = testDatabase();
    await start(stored.database);
    const names = Array.from({ length: 30 }, (_, i) => `Meet ${i + 1}`);
    library.savedPlaylists.value = names.map((name, i) => ({
      id: `p${i + 1}`,
      name,
      tracks: [track(`t${i + 1}`)],
    }));
    await stored.database.settled();
    stop();
    const seen = await restartShowing(stored, () => {
      const [, second, ...others] = library.savedPlaylists.value;
      library.savedPlaylists.value = [{ ...second!, name: "Regionals" }, ...others];
    });
    expect(seen.map((s) => [s.whole, s.names.length])).toEqual([
      [false, 12],
      [true, 29],
    ]);
    expect(library.savedPlaylists.value.map((p) => p.name)).toEqual([
      "Regionals",
      ...names.slice(2),
    ]);
    expect(await library.savedPlaylists.value[29 - 1]!.tracks[0]!.file.text()).toBe("t30.mp3");
    // The coach's changes are written.
    await library.database.settled();
    stop();
    await start(stored.reopen());
    expect(library.savedPlaylists.value.map((p) => p.name)).toEqual([
      "Regionals",
      ...names.slice(2),
    ]);
  });
});
