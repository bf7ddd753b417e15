import { beforeEach, describe, expect, it, vi } from "vitest";
import { createCollections, type Collections } from "../../library/collections";
import {
  createSavedPlaylistOperations,
  type SavedPlaylistOperations,
} from "../../library/saved-playlists";
import { makeTracks } from "../../testing/playback-fakes";
import {
  dropTrackOnPlaylist,
  guardWindowDrops,
  createPlaylistDropTarget,
  takePickedFiles,
  createZoneHighlight,
  type ZoneHighlight,
} from "./drop-zone";

let importList: Collections["importList"];
let savedPlaylists: Collections["savedPlaylists"];
let playlists: SavedPlaylistOperations;

beforeEach(() => {
  const collections = createCollections();
  ({ importList, savedPlaylists } = collections);
  playlists = createSavedPlaylistOperations(collections);
});

describe("drop zones", () => {
  it.each([
    ["leaves", (zone: ZoneHighlight) => zone.leave()],
    ["drops", (zone: ZoneHighlight) => zone.drop()],
  ])("each light up while a drag is over it, until it %s", (_case, end) => {
    const player = createZoneHighlight();
    const playlistsZone = createZoneHighlight();
    const event = { preventDefault: vi.fn(), stopPropagation: vi.fn() };
    player.enter(event);
    player.over(event);
    // Without the cancelled default the web view refuses the drop.
    expect(event.preventDefault).toHaveBeenCalledTimes(2);
    expect([player.lit.value, playlistsZone.lit.value]).toEqual([true, false]);
    end(player);
    expect(player.lit.value).toBe(false);
  });

  it("the window guard cancels stray drops until it is removed", () => {
    const listeners = new Map<string, (event: never) => void>();
    const target = {
      addEventListener: (type: string, listener: (event: never) => void) =>
        listeners.set(type, listener),
      removeEventListener: (type: string) => listeners.delete(type),
    };
    const stop = guardWindowDrops(target);
    const event = { preventDefault: vi.fn(), stopPropagation: vi.fn() };
    listeners.get("drop")!(event as never);
    listeners.get("dragover")!(event as never);
    expect(event.preventDefault).toHaveBeenCalledTimes(2);
    expect(event.stopPropagation).toHaveBeenCalledTimes(2);
    stop();
    expect(listeners.size).toBe(0);
  });

  it("a pick empties the picker", () => {
    const file = new File(["x"], "a.wav", { type: "audio/wav" });
    const input = { files: [file], value: "C:\\fakepath\\a.wav" };
    expect(takePickedFiles(input)).toEqual([file]);
    expect(input.value).toBe("");
  });
});

describe("dropping an uploaded track on a playlist", () => {
  const data = (values: Record<string, string>) => ({
    getData: (key: string) => values[key] ?? "",
  });

  it("moves the track carried under trackId", () => {
    const [track] = makeTracks("t");
    importList.value = [track!];
    savedPlaylists.value = [{ id: "p", name: "P", tracks: [] }];
    const playlistDropTarget = createPlaylistDropTarget();
    playlistDropTarget.value = "p";
    expect(dropTrackOnPlaylist(playlists, playlistDropTarget, data({ trackId: "t" }), "p")).toBe(
      true,
    );
    expect(savedPlaylists.value[0]!.tracks).toEqual([track]);
    expect(importList.value).toEqual([]);
    expect(playlistDropTarget.value).toBeNull();
  });

  it.each([
    ["text", { "text/plain": "t" }],
    ["an unknown id", { trackId: "zz" }],
  ])("ignores %s", (_, values) => {
    importList.value = makeTracks("t");
    savedPlaylists.value = [{ id: "p", name: "P", tracks: [] }];
    expect(dropTrackOnPlaylist(playlists, createPlaylistDropTarget(), data(values), "p")).toBe(
      false,
    );
    expect(savedPlaylists.value[0]!.tracks).toEqual([]);
  });
});
