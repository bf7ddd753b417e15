// The library's player-wide collections: one of each for the life of the start page. The session
// queue and the position in it belong to the queue store.
import { signal } from "@preact/signals-core";
import type { Playlist, Track } from "./track";

export const importList = signal<readonly Track[]>([], { name: "importList" });
export const savedPlaylists = signal<readonly Playlist[]>([], { name: "savedPlaylists" });

/** Back to the initial values (tests, and a fresh start page). */
export function resetCollections(): void {
  importList.value = [];
  savedPlaylists.value = [];
}
