import { beforeEach, describe, expect, it } from "vitest";
import { createCollections, type Collections } from "../../library/collections";
import {
  BLANK_NAME_MESSAGE,
  createSavedPlaylistOperations,
  type SavedPlaylistOperations,
} from "../../library/saved-playlists";
import { track } from "../../testing/library-fakes";
import { createNameDialog, type NameDialog } from "./name-dialog";

const visible = [track("c"), track("a")];
const lists = () => savedPlaylists.value.map((p) => [p.name, p.tracks.map((t) => t.id).join("")]);

let savedPlaylists: Collections["savedPlaylists"];
let playlists: SavedPlaylistOperations;
let dialog: NameDialog;

beforeEach(() => {
  const collections = createCollections();
  savedPlaylists = collections.savedPlaylists;
  playlists = createSavedPlaylistOperations(collections);
  dialog = createNameDialog();
  savedPlaylists.value = [{ id: "p", name: "Floor", tracks: [track("a")] }];
});

describe("the naming dialog", () => {
  it.each([
    [
      "a rename",
      () => dialog.askRename({ id: "p", name: "Floor" }),
      "Floor",
      "Beam",
      [["Beam", "a"]],
    ],
    [
      "saving the queue",
      () => dialog.askSaveQueue("Vault"),
      "Vault",
      " Session ",
      [
        ["Floor", "a"],
        ["Session", "ca"],
      ],
    ],
    ["saving an untitled queue", () => dialog.askSaveQueue("Untitled Playlist"), "", "Mine", null],
  ])("%s starts from %j and keeps the typed name", (_case, ask, offered, typed, after) => {
    ask();
    expect(dialog.nameText.value).toBe(offered);
    expect(dialog.shownNameProblem.value).toBeNull();
    dialog.typeName(typed);
    expect(dialog.submitName(playlists, () => visible)).toBe(true);
    expect(dialog.nameRequest.value).toBeNull();
    if (after) expect(lists()).toEqual(after);
    else expect(lists()[1]).toEqual(["Mine", "ca"]);
  });

  it.each([
    ["typed away", () => dialog.typeName("   "), true],
    ["left empty and confirmed", () => {}, false],
  ])("a name %s is refused with the message, the dialog left open", (_case, act, typedFirst) => {
    dialog.askSaveQueue("Untitled Playlist");
    act();
    expect(dialog.shownNameProblem.value).toBe(typedFirst ? BLANK_NAME_MESSAGE : null);
    expect(dialog.submitName(playlists, () => visible)).toBe(false);
    expect(dialog.shownNameProblem.value).toBe(BLANK_NAME_MESSAGE);
    expect(dialog.nameRequest.value).toEqual({ kind: "save-queue" });
    expect(savedPlaylists.value).toHaveLength(1);
  });
});
