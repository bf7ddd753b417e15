// The cloud playlist list of the player page: fetched whenever a new user is known, and on
// "Sync" / "Refresh".
import { computed, effect, signal, untracked } from "@preact/signals-core";
import type { Playlist } from "../library/track";
import { isBackendConfigured } from "./client";
import { listCloudPlaylists } from "./cloud-playlists";
import type { CloudPlaylistRow } from "./cloud-rows";
import { signedInUser } from "./session";

/** Rows of the last list query, in the order received. */
export const cloudPlaylists = signal<readonly CloudPlaylistRow[]>([], {
  name: "cloudPlaylists",
});

/** Whether the cloud header shows: a signed-in user with a configured backend. */
export const cloudFeaturesShown = computed(
  () => signedInUser.value !== null && isBackendConfigured(),
  { name: "cloudFeaturesShown" },
);

const cloudIds = computed(() => new Set(cloudPlaylists.value.map((row) => row.id)));

/** Cloud rows not yet among these saved playlists: the "Cloud Playlists" cards. */
export function cloudOnlyPlaylists(saved: readonly Playlist[]): CloudPlaylistRow[] {
  const local = new Set(saved.map((playlist) => playlist.id));
  return cloudPlaylists.value.filter((row) => !local.has(row.id));
}

/** A saved playlist whose id is also a cloud playlist's carries the synced mark. */
export function isSynced(playlistId: string): boolean {
  return cloudIds.value.has(playlistId);
}

// Only the latest list request may write: an older answer arriving late is dropped.
let latestRequest = 0;

async function loadCloudList(): Promise<void> {
  const ticket = ++latestRequest;
  try {
    const rows = await listCloudPlaylists();
    if (ticket === latestRequest) cloudPlaylists.value = rows;
  } catch (error) {
    console.error("Failed to load cloud playlists:", error);
  }
}

/** "Sync" and "Refresh": ask for the list again. */
export function refreshCloudPlaylists(): Promise<void> {
  return loadCloudList();
}

/** Starts empty and fetches the list for every new user record; returns the end of it. */
export function startCloudListFetching(): () => void {
  latestRequest++;
  cloudPlaylists.value = [];
  const stop = effect(() => {
    if (signedInUser.value === null || !isBackendConfigured()) return;
    untracked(() => void loadCloudList());
  });
  return () => {
    latestRequest++;
    stop();
  };
}
