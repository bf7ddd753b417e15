import { signal, type Signal } from "@preact/signals-core";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { Library } from "./library";
import { loadPlaylist } from "./saved-playlists";
import { track, testLibrary } from "../testing/library-fakes";
import type { Track } from "./track";
import { createQueueStore, type QueueStore } from "./queue-store";

let revoked: string[] = [];
let checks: Array<() => void> = [];
let stop = () => {};
let store: QueueStore;
/** What the session holds, set by hand here. */
let current: Signal<Track | null>;

/** Runs the deferred checks, as the page's event loop would after the operation. */
const settle = () => {
  const due = checks;
  checks = [];
  for (const check of due) check();
};

let library: Library;

beforeEach(() => {
  library = testLibrary();
  revoked = [];
  checks = [];
  store = createQueueStore();
  const stopRelease = library.urls.start({
    revoke: (url) => void revoked.push(url),
    later: (c) => void checks.push(c),
  });
  current = signal<Track | null>(null);
  const releaseQueue = library.urls.holdQueueUrls(store, current);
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
        library.savedPlaylists.value = [{ id: "p", name: "P", tracks: [a] }];
        store.setQueue([b]);
      },
      [],
    ],
    [
      "the current track previewed outside every list is kept",
      () => {
        current.value = c;
        library.importList.value = [];
      },
      [],
    ],
    [
      "a track moved from Uploaded Tracks into a playlist is kept",
      () => {
        library.savedPlaylists.value = [{ id: "p", name: "P", tracks: [] }];
        library.playlists.addTrackToPlaylist("c", "p");
      },
      [],
    ],
    [
      "the tracks of a replaced queue",
      () => {
        loadPlaylist(store, { id: "q", name: "Q", tracks: [c] });
        current.value = c;
        library.importList.value = [];
      },
      [a, b],
    ],
  ])("%s", (_case, change, released) => {
    store.setQueue([a, b]);
    library.importList.value = [c];
    settle();
    change();
    settle();
    expect(revoked.sort()).toEqual(released.map((t) => t.url).sort());
  });

  it("a held track is kept until its hold ends", () => {
    store.setQueue([a]);
    settle();
    const release = library.urls.holdTrackUrls(() => [a]);
    store.setQueue([]);
    settle();
    expect(revoked).toEqual([]);
    release();
    settle();
    expect(revoked).toEqual([a.url]);
  });

  it("a track that comes back before the check runs is kept", () => {
    const list = { id: "p", name: "P", tracks: [a] };
    library.savedPlaylists.value = [list];
    settle();
    library.playlists.deletePlaylist("p");
    store.setQueue([a]);
    settle();
    expect(revoked).toEqual([]);
  });
});
