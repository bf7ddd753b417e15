// The cloud playlist list of the player page: fetched whenever a new user is known, and on
// "Sync" / "Refresh".
import { effect, untracked } from "@preact/signals-core";
import type { Playlist } from "../library/track";
import type { AccountState } from "./account-state";
import type { CloudPlaylistRow } from "./cloud-rows";
import { cloudText, failureReason, showCloudNotice } from "./cloud-notices";
import { listCloudPlaylists } from "./cloud-playlists";

export { isSynced } from "./cloud-state";

/** Whether the cloud header shows: a signed-in user with a configured backend. */
export function cloudFeaturesShown(account: AccountState): boolean {
  return account.signedInUser.value !== null && account.client() !== null;
}

/** Cloud rows not yet among these saved playlists: the "Cloud Playlists" cards. */
export function cloudOnlyPlaylists(
  account: AccountState,
  saved: readonly Playlist[],
): CloudPlaylistRow[] {
  const local = new Set(saved.map((playlist) => playlist.id));
  return account.cloudPlaylists.value.filter((row) => !local.has(row.id));
}

async function loadCloudList(account: AccountState): Promise<void> {
  const requests = account.listRequests;
  const ticket = ++requests.latest;
  try {
    const rows = await listCloudPlaylists(account);
    if (ticket === requests.latest) account.cloudPlaylists.value = rows;
  } catch (error) {
    console.error("Failed to load cloud playlists:", error);
    showCloudNotice(account, cloudText.listFailed(failureReason(error)));
  }
}

/** "Sync" and "Refresh": ask for the list again. */
export function refreshCloudPlaylists(account: AccountState): Promise<void> {
  return loadCloudList(account);
}

/** Starts empty and fetches the list for every new user record; returns the end of it. */
export function startCloudListFetching(account: AccountState): () => void {
  account.listRequests.latest++;
  account.cloudPlaylists.value = [];
  const stop = effect(() => {
    if (account.signedInUser.value === null || account.client() === null) return;
    // A failed fetch is reported inside.
    untracked(() => void loadCloudList(account));
  });
  return () => {
    account.listRequests.latest++;
    stop();
  };
}
