// The audio of a track edited out of a saved playlist: kept while any stored list still holds the
// track, deleted once none does; copies of a playlist share the audio instead of storing it again.
import type { Library } from "./library";
import { beforeEach, describe, expect, it } from "vitest";
import { requestResult } from "./idb-requests";
import { toQueueRecord, toStoredPlaylist } from "./persistence";
import { testDatabase, track, testLibrary } from "../testing/library-fakes";
import type { Track } from "./track";

const audioKeys = async (db: IDBDatabase) =>
  (await requestResult(db.transaction("tracks").objectStore("tracks").getAllKeys())).sort();

const audioBytes = async (db: IDBDatabase) => {
  const all = await requestResult(db.transaction("tracks").objectStore("tracks").getAll());
  return (all as Array<{ size: number }>).reduce((sum, record) => sum + record.size, 0);
};

let byId: Map<string, Track>;

let library: Library;

beforeEach(() => {
  library = testLibrary();
  byId = new Map([..."abcd"].map((id) => [id, track(id)]));
});

const list = (ids: string) => [...ids].map((id) => byId.get(id)!);

describe("removing a track from a saved playlist", () => {
  it.each([
    ["another playlist holds it", "b", "", "abcd"],
    ["the queue holds it", "a", "a", "abcd"],
    ["no list holds it", "c", "", "abd"],
    ["it was the playlist's only copy and the queue holds others", "d", "a", "abc"],
  ])("when %s, the stored audio of %s follows", async (_case, removed, queued, kept) => {
    const { database } = testDatabase();
    library.savedPlaylists.value = [
      { id: "p", name: "Floor", tracks: list("abcd") },
      { id: "q", name: "Beam", tracks: list("b") },
    ];
    if (queued) await database.saveQueue(list(queued).map(toQueueRecord));
    await database.saveSavedPlaylists(library.savedPlaylists.value.map(toStoredPlaylist));
    const db = await database.open();
    expect(await audioKeys(db)).toEqual([..."abcd"]);

    expect(library.playlists.removeTrackFromPlaylist("p", removed)).toBe(true);
    await database.saveSavedPlaylists(library.savedPlaylists.value.map(toStoredPlaylist));
    expect(await audioKeys(db)).toEqual([...kept]);
  });
});

describe("a renamed, reordered playlist with a track removed", () => {
  it("comes back after a restart with its audio", async () => {
    const { database, reopen } = testDatabase();
    library.savedPlaylists.value = [{ id: "p", name: "Floor", tracks: list("abc") }];
    await database.saveSavedPlaylists(library.savedPlaylists.value.map(toStoredPlaylist));
    library.playlists.renamePlaylist("p", "Floor finals");
    library.playlists.stepTrackInPlaylist("p", 2, -1);
    library.playlists.removeTrackFromPlaylist("p", "a");
    await database.saveSavedPlaylists(library.savedPlaylists.value.map(toStoredPlaylist));

    const [loaded] = await reopen().loadSavedPlaylists();
    expect([loaded!.name, loaded!.tracks.map((t) => t.id)]).toEqual(["Floor finals", ["c", "b"]]);
    expect(await loaded!.tracks[0]!.file.text()).toBe(await byId.get("c")!.file.text());
  });

  it("a playlist written in the old shape, audio inside, loads and takes the edits", async () => {
    const { database, reopen } = testDatabase();
    const db = await database.open();
    const old = db.transaction("savedPlaylists", "readwrite");
    const entry = (id: string) => ({
      id,
      title: id,
      fileName: `${id}.wav`,
      durationSeconds: 5,
      uploadedAt: "2024-01-01T00:00:00.000Z",
      file: new File([`${id} bytes`], `${id}.wav`, { type: "audio/wav" }),
    });
    old
      .objectStore("savedPlaylists")
      .put({ id: "p", name: "Vault", tracks: ["t1", "t2", "t3"].map(entry) });
    await new Promise((resolve) => (old.oncomplete = resolve));

    const started = reopen();
    const [stored] = await started.loadSavedPlaylists();
    library.savedPlaylists.value = [
      { ...stored!, tracks: stored!.tracks.map((t) => ({ ...t, url: "" })) },
    ];
    library.playlists.renamePlaylist("p", "Vault B");
    library.playlists.removeTrackFromPlaylist("p", "t2");
    await started.saveSavedPlaylists(library.savedPlaylists.value.map(toStoredPlaylist));

    const [loaded] = await reopen().loadSavedPlaylists();
    expect([loaded!.name, loaded!.tracks.map((t) => t.id)]).toEqual(["Vault B", ["t1", "t3"]]);
    expect(await loaded!.tracks[1]!.file.text()).toBe("t3 bytes");
    expect(await audioKeys(db)).toEqual(["t1", "t3"]);
  });
});

describe("duplicating a playlist", () => {
  it("stores no audio a second time, and the copy keeps it when the original goes", async () => {
    const { database, reopen } = testDatabase();
    library.savedPlaylists.value = [{ id: "p", name: "Floor", tracks: list("abc") }];
    await database.saveSavedPlaylists(library.savedPlaylists.value.map(toStoredPlaylist));
    const db = await database.open();
    const before = [await audioKeys(db), await audioBytes(db)];

    library.playlists.duplicatePlaylist("p", () => "copy");
    await database.saveSavedPlaylists(library.savedPlaylists.value.map(toStoredPlaylist));
    expect([await audioKeys(db), await audioBytes(db)]).toEqual(before);

    library.playlists.deletePlaylist("p");
    await database.saveSavedPlaylists(library.savedPlaylists.value.map(toStoredPlaylist));
    const lists = await reopen().loadSavedPlaylists();
    expect(lists.map((l) => [l.name, l.tracks.length])).toEqual([["Floor copy", 3]]);
    expect(await audioKeys(db)).toEqual(before[0]);
  });
});
