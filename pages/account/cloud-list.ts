// The cloud playlist list of the player page: fetched whenever a new user is known, and on
// "Sync" / "Refresh".
import { computed, effect, untracked } from "@preact/signals-core";
import type { Playlist } from "../library/track";
import type { CloudPlaylistRow } from "./cloud-rows";
import { isBackendConfigured } from "./client";
import { cloudText, failureReason, showCloudNotice } from "./cloud-notices";
import { listCloudPlaylists } from "./cloud-playlists";
import { cloudPlaylists } from "./cloud-state";
import { signedInUser } from "./signed-in-user";

export { cloudPlaylists, isSynced } from "./cloud-state";

/** Whether the cloud header shows: a signed-in user with a configured backend. */
export const cloudFeaturesShown = computed(
  () => signedInUser.value !== null && isBackendConfigured(),
  { name: "cloudFeaturesShown" },
);

/** Cloud rows not yet among these saved playlists: the "Cloud Playlists" cards. */
export function cloudOnlyPlaylists(saved: readonly Playlist[]): CloudPlaylistRow[] {
  const local = new Set(saved.map((playlist) => playlist.id));
  return cloudPlaylists.value.filter((row) => !local.has(row.id));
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
    showCloudNotice(cloudText.listFailed(failureReason(error)));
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
    // A failed fetch is reported inside.
    untracked(() => void loadCloudList());
  });
  return () => {
    latestRequest++;
    stop();
  };
}
