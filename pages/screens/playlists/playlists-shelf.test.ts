import { describe, expect, it } from "vitest";
import { playlistsShelf, storedListShelf, type Shelf, type ShelfFacts } from "./playlists-shelf";

describe("the local playlists' place", () => {
  it.each<[string, ShelfFacts, Shelf]>([
    [
      "before the stored lists are read",
      { playlists: 0, read: false, known: false, cloud: 0 },
      "loading",
    ],
    ["read, and none stored", { playlists: 0, read: true, known: true, cloud: 0 }, "empty"],
    [
      "a store that cannot be read",
      { playlists: 0, read: true, known: false, cloud: 0 },
      "nothing",
    ],
    [
      "a playlist made before the read",
      { playlists: 1, read: false, known: false, cloud: 0 },
      "cards",
    ],
    ["read with playlists", { playlists: 30, read: true, known: true, cloud: 0 }, "cards"],
    ["cloud playlists alone", { playlists: 0, read: true, known: true, cloud: 2 }, "nothing"],
  ])("%s", (_case, facts, shelf) => {
    expect(playlistsShelf(facts)).toBe(shelf);
  });
});

describe("the queue's place", () => {
  it.each<[string, number, Pick<ShelfFacts, "read" | "known">, Shelf]>([
    ["before the stored queue is read", 0, { read: false, known: false }, "loading"],
    ["read, and nothing queued", 0, { read: true, known: true }, "empty"],
    ["a store that cannot be read", 0, { read: true, known: false }, "nothing"],
    ["tracks added before the read", 2, { read: false, known: false }, "cards"],
  ])("%s", (_case, shown, store, shelf) => {
    expect(storedListShelf(shown, store)).toBe(shelf);
  });
});
