// The library's player-wide collections besides the queue: the uploads not yet in a playlist and
// the saved playlists. One of each per library; the session queue belongs to the queue store.
import { signal, type Signal } from "@preact/signals-core";
import type { Playlist, Track } from "./track";

export interface Collections {
  readonly importList: Signal<readonly Track[]>;
  readonly savedPlaylists: Signal<readonly Playlist[]>;
}

export function createCollections(): Collections {
  return {
    importList: signal<readonly Track[]>([], { name: "importList" }),
    savedPlaylists: signal<readonly Playlist[]>([], { name: "savedPlaylists" }),
  };
}

/**
 * Puts `swap` of the track with this id in its place in every saved playlist and in the uploads.
 * Lists that do not hold it stay the same values, so nothing is written for them.
 */
export function swapTrackInCollections(
  collections: Collections,
  trackId: string,
  swap: (entry: Track) => Track,
): void {
  const { importList, savedPlaylists } = collections;
  const each = (entry: Track) => (entry.id === trackId ? swap(entry) : entry);
  const holds = (tracks: readonly Track[]) => tracks.some((entry) => entry.id === trackId);
  if (savedPlaylists.value.some((list) => holds(list.tracks))) {
    savedPlaylists.value = savedPlaylists.value.map((list) =>
      holds(list.tracks) ? { ...list, tracks: list.tracks.map(each) } : list,
    );
  }
  if (holds(importList.value)) importList.value = importList.value.map(each);
}
