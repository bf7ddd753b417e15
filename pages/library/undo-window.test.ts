import { afterEach, describe, expect, it } from "vitest";
import type { Library } from "./library";
import { AUDIO_STORE } from "./audio-store";
import { DATABASE_NAME } from "./database";
import type { Playlist, Track } from "./track";
import { deletePlaylistWithUndo, removeTrackWithUndo } from "./undoable-edits";
import {
  audioFile,
  flush,
  manualTimer,
  testDatabase,
  testLibrary,
  track,
  type TestDatabase,
} from "../testing/library-fakes";

const stops: Array<() => void> = [];
afterEach(() => stops.splice(0).forEach((stop) => stop()));

interface Setup {
  library: Library;
  db: TestDatabase;
  timer: ReturnType<typeof manualTimer>;
  original: readonly Playlist[];
  revoked: string[];
}

function routine(id: string, fields: Partial<Track> = {}): Track {
  return { ...track(id, id, audioFile(`${id}.mp3`, "audio/mpeg", `bytes of ${id}`)), ...fields };
}

/** Two stored playlists, "Floor" (a, b with a tempo, c) and "Beam" (d), audio kept. */
async function setup(): Promise<Setup> {
  const db = testDatabase();
  const timer = manualTimer();
  const library = testLibrary({ database: db.database, undoTimer: timer.setTimer });
  const revoked: string[] = [];
  stops.push(
    library.start({
      persistence: { makeUrl: (file) => `blob:kept/${file.name}` },
      urls: { revoke: (url) => void revoked.push(url), later: (check) => check() },
    }),
  );
  const { queueLoaded, savedPlaylistsLoaded } = library.persistence;
  while (!queueLoaded.value || !savedPlaylistsLoaded.value) await flush();
  library.playlists.upsertPlaylist({
    id: "floor",
    name: "Floor",
    tracks: [routine("a"), routine("b", { tempoPercent: -10 }), routine("c")],
  });
  library.playlists.upsertPlaylist({ id: "beam", name: "Beam", tracks: [routine("d")] });
  await settled(library);
  // The imported files' URLs gave way to the stored copies'; only later releases count.
  revoked.length = 0;
  return { library, db, timer, original: library.savedPlaylists.value, revoked };
}

async function settled(library: Library) {
  await flush();
  await library.database.settled();
}

const shape = (lists: ReadonlyArray<{ name: string; tracks: ReadonlyArray<{ id: string }> }>) =>
  lists.map((list) => `${list.name}: ${list.tracks.map((t) => t.id).join("")}`);

/** What a player started afresh on the same data would find: the lists and the audio kept. */
async function stored(db: TestDatabase) {
  const lists = await db.reopen().loadSavedPlaylists();
  const audio = await new Promise<string[]>((resolve, reject) => {
    const open = db.factory.open(DATABASE_NAME);
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const keys = open.result.transaction(AUDIO_STORE).objectStore(AUDIO_STORE).getAllKeys();
      keys.onsuccess = () => {
        open.result.close();
        resolve((keys.result as string[]).sort());
      };
      keys.onerror = () => reject(keys.error);
    };
  });
  return { lists: shape(lists), audio, tempoOfB: lists[0]?.tracks[1]?.tempoPercent };
}

const changes: Array<[string, (library: Library) => boolean, string[], string[]]> = [
  [
    "deleting a playlist",
    (library) => deletePlaylistWithUndo(library, "floor"),
    ["Beam: d"],
    ["d"],
  ],
  [
    "removing a routine from a playlist",
    (library) => removeTrackWithUndo(library, "floor", "b"),
    ["Floor: ac", "Beam: d"],
    ["a", "c", "d"],
  ],
];

describe("an undoable change", () => {
  it.each(changes)(
    "%s keeps everything stored until the window closes; Undo restores the same tracks",
    async (_name, change, live, _audioAfter) => {
      const { library, db, original, revoked } = await setup();
      expect(change(library)).toBe(true);
      expect(shape(library.savedPlaylists.value)).toEqual(live);
      expect(library.undo.offer.value?.text).toMatch(
        /^(Deleted "Floor"|Removed "b" from "Floor")$/,
      );
      await settled(library);
      // Closed now, the player would come back with everything: nothing is lost.
      expect(await stored(db)).toEqual({
        lists: ["Floor: abc", "Beam: d"],
        audio: ["a", "b", "c", "d"],
        tempoOfB: -10,
      });

      // What was taken still plays: its URLs stay.
      expect(revoked).toEqual([]);
      expect(library.undo.undo()).toBe(true);
      expect(library.undo.offer.value).toBeNull();
      // The very tracks come back, in their places, with their settings, audio and URLs.
      const floor = library.savedPlaylists.value.find((list) => list.id === "floor")!;
      expect(floor.tracks).toEqual(original.find((list) => list.id === "floor")!.tracks);
      expect(shape(library.savedPlaylists.value)).toEqual(["Floor: abc", "Beam: d"]);
      await settled(library);
      expect((await stored(db)).lists).toEqual(["Floor: abc", "Beam: d"]);
      expect(library.undo.undo()).toBe(false);
    },
  );

  it.each(changes)(
    "%s is written, and the audio nothing holds is gone, once the window closes",
    async (_name, change, live, audioAfter) => {
      const { library, db, timer, revoked } = await setup();
      change(library);
      await settled(library);
      timer.elapse();
      expect(library.undo.offer.value).toBeNull();
      await settled(library);
      expect(await stored(db)).toMatchObject({ lists: live, audio: audioAfter });
      const gone = ["a", "b", "c", "d"].filter((id) => !audioAfter.includes(id));
      expect(revoked).toEqual(gone.map((id) => `blob:kept/${id}.mp3`));
      expect(library.undo.undo()).toBe(false);
    },
  );

  it("a newer change makes the one before final, and only the newer is undone", async () => {
    const { library, db } = await setup();
    removeTrackWithUndo(library, "floor", "a");
    deletePlaylistWithUndo(library, "beam");
    expect(library.undo.offer.value?.text).toBe('Deleted "Beam"');
    await settled(library);
    expect(await stored(db)).toMatchObject({ lists: ["Floor: bc", "Beam: d"] });
    library.undo.undo();
    expect(shape(library.savedPlaylists.value)).toEqual(["Floor: bc", "Beam: d"]);
  });

  it.each<[string, boolean, (library: Library) => void]>([
    // A new name leaves the removal as it was made: Undo still puts the track back.
    ["renaming the playlist", true, (library) => library.playlists.renamePlaylist("floor", "V")],
    [
      "reordering the playlist",
      false,
      (library) => library.playlists.moveTrackInPlaylist("floor", 0, 1, "below"),
    ],
    ["deleting the playlist", false, (library) => library.playlists.deletePlaylist("floor")],
    ["editing another playlist", true, (library) => library.playlists.renamePlaylist("beam", "B")],
  ])("a removal followed by %s: the offer stays: %s", async (_name, stays, edit) => {
    const { library } = await setup();
    removeTrackWithUndo(library, "floor", "b");
    edit(library);
    await flush();
    expect(library.undo.offer.value !== null).toBe(stays);
  });

  it("a deleted playlist brought in again under its id ends the offer", async () => {
    const { library } = await setup();
    deletePlaylistWithUndo(library, "beam");
    library.playlists.upsertPlaylist({ id: "beam", name: "Beam", tracks: [routine("e")] });
    await flush();
    expect(library.undo.offer.value).toBeNull();
    expect(shape(library.savedPlaylists.value)).toEqual(["Floor: abc", "Beam: e"]);
  });

  it.each([
    ["an unknown playlist", (library: Library) => deletePlaylistWithUndo(library, "vault")],
    ["an unknown track", (library: Library) => removeTrackWithUndo(library, "floor", "z")],
  ])("changes nothing and offers nothing for %s", async (_name, change) => {
    const { library, original } = await setup();
    expect(change(library)).toBe(false);
    expect(library.savedPlaylists.value).toBe(original);
    expect(library.undo.offer.value).toBeNull();
  });
});
