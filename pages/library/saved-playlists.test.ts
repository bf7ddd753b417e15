import { beforeEach, describe, expect, it } from "vitest";
import { createCollections, type Collections } from "./collections";
import {
  createSavedPlaylistOperations,
  loadPlaylist,
  type SavedPlaylistOperations,
} from "./saved-playlists";
import { createQueueStore, type QueueStore } from "./queue-store";
import { track } from "../testing/library-fakes";
import type { Playlist } from "./track";

let store: QueueStore;
let importList: Collections["importList"];
let savedPlaylists: Collections["savedPlaylists"];
let playlists: SavedPlaylistOperations;

beforeEach(() => {
  const collections = createCollections();
  ({ importList, savedPlaylists } = collections);
  playlists = createSavedPlaylistOperations(collections);
  store = createQueueStore();
});

const summary = () => savedPlaylists.value.map((p) => [p.id, p.name, p.tracks.map((t) => t.id)]);

describe("createPlaylist", () => {
  it.each([
    ["  Warm-up  ", "Warm-up"],
    ["Level 4", "Level 4"],
    ["\tBeam\n", "Beam"],
  ])("%j makes a playlist named %j", (typed, name) => {
    playlists.createPlaylist(typed, () => "new");
    expect(summary()).toEqual([["new", name, []]]);
  });

  it.each(["", "   ", "\t\n"])("refuses the blank name %j", (typed) => {
    expect(playlists.createPlaylist(typed)).toBeNull();
    expect(savedPlaylists.value).toEqual([]);
  });

  it("appends playlists with repeated names as separate playlists", () => {
    playlists.createPlaylist("Floor", () => "1");
    playlists.createPlaylist("Floor", () => "2");
    playlists.deletePlaylist("1");
    expect(summary()).toEqual([["2", "Floor", []]]);
  });
});

describe("addTrackToPlaylist", () => {
  it("moves the very track from Uploaded Tracks onto the end of the chosen playlist", () => {
    const uploaded = track("u");
    importList.value = [track("x"), uploaded];
    savedPlaylists.value = [
      { id: "p1", name: "Same", tracks: [track("a")] },
      { id: "p2", name: "Same", tracks: [track("b")] },
    ];
    const untouched = savedPlaylists.value[0];
    expect(playlists.addTrackToPlaylist("u", "p2")).toBe(true);
    expect(importList.value.map((t) => t.id)).toEqual(["x"]);
    expect(summary()).toEqual([
      ["p1", "Same", ["a"]],
      ["p2", "Same", ["b", "u"]],
    ]);
    expect(savedPlaylists.value[1]!.tracks[1]).toBe(uploaded);
    expect(savedPlaylists.value[0]).toBe(untouched);
  });

  it.each([
    ["an unknown track", "nope", "p"],
    ["an unknown playlist", "u", "nope"],
  ])("changes nothing for %s", (_case, trackId, playlistId) => {
    importList.value = [track("u")];
    savedPlaylists.value = [{ id: "p", name: "P", tracks: [] }];
    const before = [importList.value, savedPlaylists.value];
    expect(playlists.addTrackToPlaylist(trackId, playlistId)).toBe(false);
    expect([importList.value, savedPlaylists.value]).toEqual(before);
  });
});

describe("loadPlaylist", () => {
  it("puts the tracks into the queue under the playlist's name", () => {
    const tracks = [track("a"), track("b")];
    loadPlaylist(store, { id: "p", name: "Vault", tracks });
    expect([store.queue.value, store.queueName.value]).toEqual([tracks, "Vault"]);
  });
});

describe("deleting", () => {
  it("a playlist leaves the queue that came from it", () => {
    const list: Playlist = { id: "p", name: "P", tracks: [track("a")] };
    savedPlaylists.value = [list];
    loadPlaylist(store, list);
    playlists.deletePlaylist("p");
    expect(savedPlaylists.value).toEqual([]);
    expect(store.queue.value.map((t) => t.id)).toEqual(["a"]);
  });

  it("all playlists empties the list", () => {
    savedPlaylists.value = [
      { id: "1", name: "A", tracks: [] },
      { id: "2", name: "B", tracks: [] },
    ];
    playlists.clearAllPlaylists();
    expect(savedPlaylists.value).toEqual([]);
  });
});

describe("upsertPlaylist", () => {
  it.each([
    ["replaces the playlist with the same id at its place", "2", [["1", "2", "3"], "Cloud"]],
    ["appends a playlist with a new id", "9", [["1", "2", "3", "9"], "B"]],
  ])("%s", (_case, id, [order, secondName]) => {
    savedPlaylists.value = ["1", "2", "3"].map((n) => ({
      id: n,
      name: n === "2" ? "B" : n,
      tracks: [],
    }));
    playlists.upsertPlaylist({ id, name: "Cloud", tracks: [track("c")] });
    expect(savedPlaylists.value.map((p) => p.id)).toEqual(order);
    expect(savedPlaylists.value[1]!.name).toBe(secondName);
  });
});
