import { signal } from "@preact/signals-core";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { cloudPlaylists } from "../../account/cloud-state";
import { createCollections, type Collections } from "../../library/collections";
import {
  createSavedPlaylistOperations,
  type SavedPlaylistOperations,
} from "../../library/saved-playlists";
import { createQueueStore, type QueueStore } from "../../library/queue-store";
import type { Playlist, Track } from "../../library/track";
import { makeTracks } from "../../testing/playback-fakes";
import {
  askDelete,
  askReplace,
  cancelCreateDialog,
  confirmDelete,
  confirmReplace,
  createDialogOpen,
  createDialogText,
  deleteCloudCopy,
  deleteOffersCloud,
  deleteRequest,
  dismissDelete,
  dismissReplace,
  loadOrAsk,
  openCreateDialog,
  replaceRequest,
  resetPlaylistDialogs,
  sendOrAsk,
  submitCreateDialog,
} from "./playlist-dialogs";

const playlist = (id: string, tracks = "ab"): Playlist => ({
  id,
  name: `List ${id}`,
  tracks: makeTracks(tracks),
});

let store: QueueStore;
const loading = {
  loadPlaylist: (name: string, tracks: readonly Track[]) => store.setQueue(tracks, name),
};

let savedPlaylists: Collections["savedPlaylists"];
let playlists: SavedPlaylistOperations;
beforeEach(() => {
  const collections = createCollections();
  savedPlaylists = collections.savedPlaylists;
  playlists = createSavedPlaylistOperations(collections);
  resetPlaylistDialogs();
  store = createQueueStore();
});

describe("Create New Playlist", () => {
  it("creates a trimmed name, then empties the field and closes", () => {
    openCreateDialog();
    createDialogText.value = "  Warm-up  ";
    submitCreateDialog(playlists);
    expect(savedPlaylists.value.map((p) => p.name)).toEqual(["Warm-up"]);
    expect(createDialogText.value).toBe("");
    expect(createDialogOpen.value).toBe(false);
  });

  it("refuses a blank name and stays open", () => {
    openCreateDialog();
    createDialogText.value = "   ";
    submitCreateDialog(playlists);
    expect(savedPlaylists.value).toEqual([]);
    expect(createDialogOpen.value).toBe(true);
  });

  it("keeps the typed text after Cancel", () => {
    openCreateDialog();
    createDialogText.value = "Beam";
    cancelCreateDialog();
    openCreateDialog();
    expect(createDialogText.value).toBe("Beam");
  });
});

describe("Load", () => {
  const idle = () => ({
    isPlaying: signal(false),
    sessionActive: signal(false),
  });

  it("replaces the queue at once when nothing runs", () => {
    const list = playlist("p");
    loadOrAsk(list, idle(), loading);
    expect(store.queue.value).toEqual(list.tracks);
    expect(store.queueName.value).toBe("List p");
    expect(replaceRequest.value).toBeNull();
  });

  it.each([
    ["playing", { isPlaying: signal(true), sessionActive: signal(false) }],
    ["in a session", { isPlaying: signal(false), sessionActive: signal(true) }],
  ])("asks first while %s", (_, state) => {
    const list = playlist("p");
    loadOrAsk(list, state, loading);
    expect(store.queue.value).toEqual([]);
    expect(replaceRequest.value).toEqual({
      name: "List p",
      tracks: list.tracks,
    });
  });

  it("does nothing for an empty playlist", () => {
    loadOrAsk(playlist("p", ""), idle(), loading);
    expect(store.queueName.value).not.toBe("List p");
  });
});

describe("Replace Current Playlist?", () => {
  it("replaces with the list as it was when asked", () => {
    const list = playlist("p");
    askReplace(list);
    const replace = vi.fn();
    confirmReplace({ replaceQueueWithPlaylist: replace });
    expect(replace).toHaveBeenCalledWith("List p", list.tracks);
    expect(replaceRequest.value).toBeNull();
  });

  it("Cancel changes nothing", () => {
    askReplace(playlist("p"));
    dismissReplace();
    const replace = vi.fn();
    confirmReplace({ replaceQueueWithPlaylist: replace });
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
    sendOrAsk(list, store.queue, { replaceQueueWithPlaylist: replace });
    expect(replace.mock.calls).toEqual(asks ? [] : [["List p", list.tracks]]);
    expect(replaceRequest.value).toEqual(asks ? { name: "List p", tracks: list.tracks } : null);
  });
});

describe("Delete Playlist?", () => {
  it("deletes the chosen one of two namesakes and leaves the queue", () => {
    const first = playlist("a");
    const second = { ...playlist("b"), name: first.name };
    savedPlaylists.value = [first, second];
    store.setQueue(second.tracks);
    askDelete(second);
    confirmDelete(playlists);
    expect(savedPlaylists.value).toEqual([first]);
    expect(store.queue.value).toEqual(second.tracks);
    expect(deleteRequest.value).toBeNull();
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
    cloudPlaylists.value = inCloud
      ? [{ id: "p", name: list.name, track_order: [], created_at: "" }]
      : [];
    askDelete(list);
    expect(deleteCloudCopy.value).toBe(false);
    expect(deleteOffersCloud.value).toBe(offered);
    deleteCloudCopy.value = ticked;
    const fromCloud = vi.fn();
    confirmDelete(playlists, fromCloud);
    expect(savedPlaylists.value).toEqual([]);
    expect(fromCloud.mock.calls.map(([id]) => id)).toEqual(cloud);
    if (cloud.length > 0) expect(fromCloud).toHaveBeenCalledWith("p", "List p");
    cloudPlaylists.value = [];
  });

  it("starts unticked the next time it opens", () => {
    askDelete(playlist("p"));
    deleteCloudCopy.value = true;
    dismissDelete();
    askDelete(playlist("q"));
    expect(deleteCloudCopy.value).toBe(false);
  });
});
