import { beforeEach, describe, expect, it } from "vitest";
import { createCollections, type Collections } from "../../library/collections";
import {
  createSavedPlaylistOperations,
  type SavedPlaylistOperations,
} from "../../library/saved-playlists";
import { track } from "../../testing/library-fakes";
import { createPlaylistEditor, editRows, type PlaylistEditor } from "./playlist-editor";

let savedPlaylists: Collections["savedPlaylists"];
let playlists: SavedPlaylistOperations;
let editor: PlaylistEditor;

beforeEach(() => {
  const collections = createCollections();
  savedPlaylists = collections.savedPlaylists;
  playlists = createSavedPlaylistOperations(collections);
  editor = createPlaylistEditor();
  savedPlaylists.value = [{ id: "p", name: "Floor", tracks: [..."abc"].map((id) => track(id)) }];
});

const order = () => savedPlaylists.value[0]!.tracks.map((t) => t.id).join("");

describe("the playlist editor's drag", () => {
  it.each([
    ["c dragged to the top half of a", 2, 0, 0.2, [["above", null, null], "cab"]],
    ["a dragged to the bottom half of c", 0, 2, 0.8, [[null, null, "below"], "bca"]],
    ["b dropped on itself", 1, 1, 0.8, [[null, null, null], "abc"]],
  ] as const)("%s gives %s", (_case, from, onto, fraction, [sides, expected]) => {
    editor.playlistDrag.start(from);
    editor.playlistDrag.over(onto, fraction);
    const rows = editRows(savedPlaylists.value[0]!.tracks, {
      dragged: editor.playlistDrag.dragged.value,
      hovered: editor.playlistDrag.hovered.value,
      side: editor.playlistDrag.side.value,
    });
    expect(rows.map((row) => row.dropSide)).toEqual(sides);
    editor.dropOnPlaylistRow(playlists, "p", onto);
    expect(order()).toBe(expected);
    expect(editor.playlistDrag.dragged.value).toBeNull();
  });

  it("offers up and down only where a row can go", () => {
    const rows = editRows(savedPlaylists.value[0]!.tracks, {
      dragged: null,
      hovered: null,
      side: "below",
    });
    expect(rows.map((r) => [r.number, r.canMoveUp, r.canMoveDown, r.duration])).toEqual([
      ["1.", false, true, "1:00"],
      ["2.", true, true, "1:00"],
      ["3.", true, false, "1:00"],
    ]);
  });
});
