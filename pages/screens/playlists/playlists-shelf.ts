// What the local playlists' place shows: the cards, a loading line until the stored lists are
// read, the empty state only once they are known to hold none, or nothing.
export type Shelf = "cards" | "loading" | "empty" | "nothing";

export interface ShelfFacts {
  playlists: number;
  /** The first read of the stored playlists has answered (read, or failed). */
  read: boolean;
  /** The stored playlists were read and are what the page shows. */
  known: boolean;
  /** Cloud playlists fill the page on their own. */
  cloud: number;
}

export function playlistsShelf(facts: ShelfFacts): Shelf {
  if (facts.playlists === 0 && facts.cloud > 0) return "nothing";
  return storedListShelf(facts.playlists, facts);
}

/**
 * Any stored list's place (the playlists, the queue): what it holds, a loading line until the
 * store has answered, and its empty state only once the store is known to hold nothing.
 */
export function storedListShelf(shown: number, store: Pick<ShelfFacts, "read" | "known">): Shelf {
  if (shown > 0) return "cards";
  if (!store.read) return "loading";
  // A store that could not be read says so in its notice: never an empty state over it.
  return store.known ? "empty" : "nothing";
}
