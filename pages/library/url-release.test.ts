import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { importList, resetCollections, savedPlaylists } from "./collections";
import { addTrackToPlaylist, deletePlaylist, loadPlaylist } from "./saved-playlists";
import { track } from "../testing/library-fakes";
import type { Track } from "./track";
import { createQueueStore, type QueueStore } from "./queue-store";
import { holdQueueUrls, holdTrackUrls, startUrlRelease } from "./url-release";

let revoked: string[] = [];
let checks: Array<() => void> = [];
let stop = () => {};
let store: QueueStore;

/** Runs the deferred checks, as the page's event loop would after the operation. */
const settle = () => {
  const due = checks;
  checks = [];
  for (const check of due) check();
};

beforeEach(() => {
  resetCollections();
  revoked = [];
  checks = [];
  store = createQueueStore();
  const stopRelease = startUrlRelease({
    revoke: (url) => void revoked.push(url),
    later: (c) => void checks.push(c),
  });
  const releaseQueue = holdQueueUrls(store);
  stop = () => {
    releaseQueue();
    stopRelease();
  };
});
afterEach(() => stop());

describe("object URLs", () => {
  const a = track("a");
  const b = track("b");
  const c = track("c");

  it.each<[string, () => void, Track[]]>([
    ["a track removed from the queue and held nowhere else", () => store.setQueue([b]), [a]],
    [
      "a track still in a saved playlist is kept",
      () => {
        savedPlaylists.value = [{ id: "p", name: "P", tracks: [a] }];
        store.setQueue([b]);
      },
      [],
    ],
    [
      "the current track previewed outside every list is kept",
      () => {
        store.preview(c);
        importList.value = [];
      },
      [],
    ],
    [
      "a track moved from Uploaded Tracks into a playlist is kept",
      () => {
        savedPlaylists.value = [{ id: "p", name: "P", tracks: [] }];
        addTrackToPlaylist("c", "p");
      },
      [],
    ],
    [
      "the tracks of a replaced queue",
      () => {
        loadPlaylist(store, { id: "q", name: "Q", tracks: [c] });
        store.makeCurrent(c);
        importList.value = [];
      },
      [a, b],
    ],
  ])("%s", (_case, change, released) => {
    store.setQueue([a, b]);
    importList.value = [c];
    settle();
    change();
    settle();
    expect(revoked.sort()).toEqual(released.map((t) => t.url).sort());
  });

  it("a held track is kept until its hold ends", () => {
    store.setQueue([a]);
    settle();
    const release = holdTrackUrls(() => [a]);
    store.setQueue([]);
    settle();
    expect(revoked).toEqual([]);
    release();
    settle();
    expect(revoked).toEqual([a.url]);
  });

  it("a track that comes back before the check runs is kept", () => {
    const list = { id: "p", name: "P", tracks: [a] };
    savedPlaylists.value = [list];
    settle();
    deletePlaylist("p");
    store.setQueue([a]);
    settle();
    expect(revoked).toEqual([]);
  });
});
