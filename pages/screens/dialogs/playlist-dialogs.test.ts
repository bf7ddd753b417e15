import { signal } from "@preact/signals-core";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { createCollections, type Collections } from "../../library/collections";
import {
  createSavedPlaylistOperations,
  type SavedPlaylistOperations,
} from "../../library/saved-playlists";
import { createQueueStore, type QueueStore } from "../../library/queue-store";
import type { Playlist, Track } from "../../library/track";
import { makeTracks } from "../../testing/playback-fakes";
import { createPlaylistDialogs, type PlaylistDialogs } from "./playlist-dialogs";

const playlist = (id: string, tracks = "ab"): Playlist => ({
  id,
  name: `List ${id}`,
  tracks: makeTracks(tracks),
});

let store: QueueStore;
const loading = {
  loadPlaylist: (name: string, tracks: readonly Track[]) => store.setQueue(tracks, name),
};

let dialogs: PlaylistDialogs;
let savedPlaylists: Collections["savedPlaylists"];
let playlists: SavedPlaylistOperations;
beforeEach(() => {
  const collections = createCollections();
  savedPlaylists = collections.savedPlaylists;
  playlists = createSavedPlaylistOperations(collections);
  dialogs = createPlaylistDialogs();
  store = createQueueStore();
});

describe("Create New Playlist", () => {
  it("creates a trimmed name, then empties the field and closes", () => {
    dialogs.openCreateDialog();
    dialogs.createDialogText.value = "  Warm-up  ";
    dialogs.submitCreateDialog(playlists);
    expect(savedPlaylists.value.map((p) => p.name)).toEqual(["Warm-up"]);
    expect(dialogs.createDialogText.value).toBe("");
    expect(dialogs.createDialogOpen.value).toBe(false);
  });

  it("refuses a blank name and stays open", () => {
    dialogs.openCreateDialog();
    dialogs.createDialogText.value = "   ";
    dialogs.submitCreateDialog(playlists);
    expect(savedPlaylists.value).toEqual([]);
    expect(dialogs.createDialogOpen.value).toBe(true);
  });

  it("keeps the typed text after Cancel", () => {
    dialogs.openCreateDialog();
    dialogs.createDialogText.value = "Beam";
    dialogs.cancelCreateDialog();
    dialogs.openCreateDialog();
    expect(dialogs.createDialogText.value).toBe("Beam");
  });
});

describe("Load", () => {
  const idle = () => ({
    isPlaying: signal(false),
    sessionActive: signal(false),
  });

  it("replaces the queue at once when nothing runs", () => {
    const list = playlist("p");
    dialogs.loadOrAsk(list, idle(), loading);
    expect(store.queue.value).toEqual(list.tracks);
    expect(store.queueName.value).toBe("List p");
    expect(dialogs.replaceRequest.value).toBeNull();
  });

  it.each([
    ["playing", { isPlaying: signal(true), sessionActive: signal(false) }],
    ["in a session", { isPlaying: signal(false), sessionActive: signal(true) }],
  ])("asks first while %s", (_, state) => {
    const list = playlist("p");
    dialogs.loadOrAsk(list, state, loading);
    expect(store.queue.value).toEqual([]);
    expect(dialogs.replaceRequest.value).toEqual({
      name: "List p",
      tracks: list.tracks,
    });
  });

  it("does nothing for an empty playlist", () => {
    dialogs.loadOrAsk(playlist("p", ""), idle(), loading);
    expect(store.queueName.value).not.toBe("List p");
  });
});

describe("Replace Current Playlist?", () => {
  it("replaces with the list as it was when asked", () => {
    const list = playlist("p");
    dialogs.askReplace(list);
    const replace = vi.fn();
    dialogs.confirmReplace({ replaceQueueWithPlaylist: replace });
    expect(replace).toHaveBeenCalledWith("List p", list.tracks);
    expect(dialogs.replaceRequest.value).toBeNull();
  });

  it("Cancel changes nothing", () => {
    dialogs.askReplace(playlist("p"));
    dialogs.dismissReplace();
    const replace = vi.fn();
    dialogs.confirmReplace({ replaceQueueWithPlaylist: replace });
    expect(replace).not.toHaveBeenCalled();
  });
});

describe("Send to Session", () => {
  it.each([
    ["an empty queue: sent at once, nothing asked", "", false],
    ["a queue with tracks: asked first, nothing sent yet", "xy", true],
  ])("onto %s", (_case, queued, asks) => {
    store.setQueue(makeTracks(queued));
    const list = playlist("p");
    const replace = vi.fn();
    dialogs.sendOrAsk(list, store.queue, { replaceQueueWithPlaylist: replace });
    expect(replace.mock.calls).toEqual(asks ? [] : [["List p", list.tracks]]);
    expect(dialogs.replaceRequest.value).toEqual(
      asks ? { name: "List p", tracks: list.tracks } : null,
    );
  });
});

describe("Delete Playlist?", () => {
  it("deletes the chosen one of two namesakes and leaves the queue", () => {
    const first = playlist("a");
    const second = { ...playlist("b"), name: first.name };
    savedPlaylists.value = [first, second];
    store.setQueue(second.tracks);
    dialogs.askDelete(second);
    dialogs.confirmDelete(playlists);
    expect(savedPlaylists.value).toEqual([first]);
    expect(store.queue.value).toEqual(second.tracks);
    expect(dialogs.deleteRequest.value).toBeNull();
  });
});

describe("Delete Playlist? for a playlist also in the cloud", () => {
  it.each([
    {
      case: "in the cloud, box left alone",
      inCloud: true,
      ticked: false,
      offered: true,
      cloud: [],
    },
    { case: "in the cloud, box ticked", inCloud: true, ticked: true, offered: true, cloud: ["p"] },
    { case: "only on this device", inCloud: false, ticked: true, offered: false, cloud: [] },
  ])("$case", ({ inCloud, ticked, offered, cloud }) => {
    const list = playlist("p");
    savedPlaylists.value = [list];
    dialogs = createPlaylistDialogs({
      isSynced: (id) => inCloud && id === list.id,
      deleteFromCloud: () => {},
    });
    dialogs.askDelete(list);
    expect(dialogs.deleteCloudCopy.value).toBe(false);
    expect(dialogs.deleteOffersCloud.value).toBe(offered);
    dialogs.deleteCloudCopy.value = ticked;
    const fromCloud = vi.fn();
    dialogs.confirmDelete(playlists, fromCloud);
    expect(savedPlaylists.value).toEqual([]);
    expect(fromCloud.mock.calls.map(([id]) => id)).toEqual(cloud);
    if (cloud.length > 0) expect(fromCloud).toHaveBeenCalledWith("p", "List p");
  });

  it("starts unticked the next time it opens", () => {
    dialogs.askDelete(playlist("p"));
    dialogs.deleteCloudCopy.value = true;
    dialogs.dismissDelete();
    dialogs.askDelete(playlist("q"));
    expect(dialogs.deleteCloudCopy.value).toBe(false);
  });
});
