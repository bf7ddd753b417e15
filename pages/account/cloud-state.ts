// The cloud list as the player last read it. Kept apart from the fetching so the upload, delete
// and download operations can read it without depending on each other.
import { computed, signal } from "@preact/signals-core";
import type { CloudPlaylistRow } from "./cloud-rows";

/** Rows of the last list query, in the order received. */
export const cloudPlaylists = signal<readonly CloudPlaylistRow[]>([], {
  name: "cloudPlaylists",
});

const cloudIds = computed(() => new Set(cloudPlaylists.value.map((row) => row.id)));

/** A saved playlist whose id is also a cloud playlist's carries the synced mark. */
export function isSynced(playlistId: string): boolean {
  return cloudIds.value.has(playlistId);
}

/** The name the cloud list gives a playlist, or null when the list does not hold it. */
export function cloudPlaylistName(playlistId: string): string | null {
  return cloudPlaylists.value.find((row) => row.id === playlistId)?.name ?? null;
}
