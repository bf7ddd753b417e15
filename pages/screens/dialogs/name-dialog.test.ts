import { beforeEach, describe, expect, it } from "vitest";
import { createCollections, type Collections } from "../../library/collections";
import {
  BLANK_NAME_MESSAGE,
  createSavedPlaylistOperations,
  type SavedPlaylistOperations,
} from "../../library/saved-playlists";
import { track } from "../../testing/library-fakes";
import {
  askRename,
  askSaveQueue,
  dismissName,
  nameRequest,
  nameText,
  shownNameProblem,
  submitName,
  typeName,
} from "./name-dialog";

const visible = [track("c"), track("a")];
const lists = () => savedPlaylists.value.map((p) => [p.name, p.tracks.map((t) => t.id).join("")]);

let savedPlaylists: Collections["savedPlaylists"];
let playlists: SavedPlaylistOperations;

beforeEach(() => {
  const collections = createCollections();
  savedPlaylists = collections.savedPlaylists;
  playlists = createSavedPlaylistOperations(collections);
  dismissName();
  savedPlaylists.value = [{ id: "p", name: "Floor", tracks: [track("a")] }];
});

describe("the naming dialog", () => {
  it.each([
    ["a rename", () => askRename({ id: "p", name: "Floor" }), "Floor", "Beam", [["Beam", "a"]]],
    [
      "saving the queue",
      () => askSaveQueue("Vault"),
      "Vault",
      " Session ",
      [
        ["Floor", "a"],
        ["Session", "ca"],
      ],
    ],
    ["saving an untitled queue", () => askSaveQueue("Untitled Playlist"), "", "Mine", null],
  ])("%s starts from %j and keeps the typed name", (_case, ask, offered, typed, after) => {
    ask();
    expect(nameText.value).toBe(offered);
    expect(shownNameProblem.value).toBeNull();
    typeName(typed);
    expect(submitName(playlists, () => visible)).toBe(true);
    expect(nameRequest.value).toBeNull();
    if (after) expect(lists()).toEqual(after);
    else expect(lists()[1]).toEqual(["Mine", "ca"]);
  });

  it.each([
    ["typed away", () => typeName("   "), true],
    ["left empty and confirmed", () => {}, false],
  ])("a name %s is refused with the message, the dialog left open", (_case, act, typedFirst) => {
    askSaveQueue("Untitled Playlist");
    act();
    expect(shownNameProblem.value).toBe(typedFirst ? BLANK_NAME_MESSAGE : null);
    expect(submitName(playlists, () => visible)).toBe(false);
    expect(shownNameProblem.value).toBe(BLANK_NAME_MESSAGE);
    expect(nameRequest.value).toEqual({ kind: "save-queue" });
    expect(savedPlaylists.value).toHaveLength(1);
  });
});
