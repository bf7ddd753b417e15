import { beforeEach, describe, expect, it } from "vitest";
import { createCollections, type Collections } from "./collections";
import {
  BLANK_NAME_MESSAGE,
  createSavedPlaylistOperations,
  playlistNameProblem,
  type SavedPlaylistOperations,
} from "./saved-playlists";
import { track } from "../testing/library-fakes";
import type { Playlist } from "./track";

const tracks = (ids: string) => [...ids].map((id) => track(id));
const ids = (playlist: Playlist | undefined) => playlist?.tracks.map((t) => t.id).join("");
const byId = (id: string) => savedPlaylists.value.find((playlist) => playlist.id === id);

let savedPlaylists: Collections["savedPlaylists"];
let playlists: SavedPlaylistOperations;

beforeEach(() => {
  const collections = createCollections();
  savedPlaylists = collections.savedPlaylists;
  playlists = createSavedPlaylistOperations(collections);
  savedPlaylists.value = [
    { id: "p", name: "Floor", tracks: tracks("abcd") },
    { id: "q", name: "Beam", tracks: tracks("xy") },
  ];
});

describe("editing one playlist's tracks", () => {
  it.each([
    ["drop a on c, below", () => playlists.moveTrackInPlaylist("p", 0, 2, "below"), "bcad"],
    ["drop a on c, above", () => playlists.moveTrackInPlaylist("p", 0, 2, "above"), "bacd"],
    ["drop d on a, above", () => playlists.moveTrackInPlaylist("p", 3, 0, "above"), "dabc"],
    ["drop d on a, below", () => playlists.moveTrackInPlaylist("p", 3, 0, "below"), "adbc"],
    [
      "drop b on c, above: lands where it was",
      () => playlists.moveTrackInPlaylist("p", 1, 2, "above"),
      null,
    ],
    ["drop on itself", () => playlists.moveTrackInPlaylist("p", 1, 1, "below"), null],
    ["drop from outside the list", () => playlists.moveTrackInPlaylist("p", 7, 1, "below"), null],
    ["b one up", () => playlists.stepTrackInPlaylist("p", 1, -1), "bacd"],
    ["b one down", () => playlists.stepTrackInPlaylist("p", 1, 1), "acbd"],
    ["the first up", () => playlists.stepTrackInPlaylist("p", 0, -1), null],
    ["the last down", () => playlists.stepTrackInPlaylist("p", 3, 1), null],
    ["remove c", () => playlists.removeTrackFromPlaylist("p", "c"), "abd"],
    ["remove a track it does not hold", () => playlists.removeTrackFromPlaylist("p", "x"), null],
    ["an unknown playlist", () => playlists.moveTrackInPlaylist("nope", 0, 2, "below"), null],
  ])("%s", (_case, edit, expected) => {
    const before = savedPlaylists.value;
    const other = before[1];
    expect(edit()).toBe(expected !== null);
    if (expected === null) {
      // No change at all: nothing to write to the database.
      expect(savedPlaylists.value).toBe(before);
      return;
    }
    expect(ids(byId("p"))).toBe(expected);
    expect(savedPlaylists.value[1]).toBe(other);
    // The same Track values move: their audio and object URLs go with them.
    for (const moved of byId("p")!.tracks) expect(before[0]!.tracks).toContain(moved);
  });

  it("appends only the tracks the playlist does not hold yet, in their order", () => {
    const fresh = tracks("ez");
    const added = playlists.appendTracksToPlaylist("p", [track("b"), ...fresh, fresh[0]!]);
    expect(added).toEqual(fresh);
    expect(ids(byId("p"))).toBe("abcdez");
    expect(playlists.appendTracksToPlaylist("gone", fresh)).toEqual([]);
  });
});

describe("names", () => {
  it.each([
    ["  Vault  ", "Vault", true],
    ["Floor", "Floor", false],
    ["", "Floor", false],
    [" \t\n", "Floor", false],
  ])("renaming to %j leaves %j", (typed, name, changed) => {
    expect(playlists.renamePlaylist("p", typed)).toBe(changed);
    expect(byId("p")!.name).toBe(name);
    expect(ids(byId("p"))).toBe("abcd");
  });

  it.each([
    ["", BLANK_NAME_MESSAGE],
    ["   ", BLANK_NAME_MESSAGE],
    [" a ", null],
  ])("the name %j has the problem %j", (typed, problem) => {
    expect(playlistNameProblem(typed)).toBe(problem);
  });
});

describe("new playlists from existing tracks", () => {
  it("a duplicate is appended as '{name} copy' with the very same tracks", () => {
    const copy = playlists.duplicatePlaylist("p", () => "p2");
    expect(savedPlaylists.value.map((p) => [p.id, p.name])).toEqual([
      ["p", "Floor"],
      ["q", "Beam"],
      ["p2", "Floor copy"],
    ]);
    expect(copy!.tracks).toEqual(byId("p")!.tracks);
    expect(copy!.tracks).not.toBe(byId("p")!.tracks);
    // Editing the copy leaves the original alone.
    playlists.removeTrackFromPlaylist("p2", "a");
    expect([ids(byId("p")), ids(byId("p2"))]).toEqual(["abcd", "bcd"]);
    expect(playlists.duplicatePlaylist("nope")).toBeNull();
  });

  it.each([
    ["Session", "Session", "cab", true],
    ["   ", null, "", false],
  ])("saving the visible queue as %j", (typed, name, order, made) => {
    const visible = [track("c"), track("a"), track("b"), track("a")];
    const saved = playlists.saveQueueAsPlaylist(typed, visible, () => "new");
    expect(saved !== null).toBe(made);
    expect(savedPlaylists.value.length).toBe(made ? 3 : 2);
    if (!saved) return;
    expect([saved.name, ids(saved)]).toEqual([name, order]);
    expect(savedPlaylists.value[2]).toBe(saved);
  });
});
