// The cloud list as the player last read it. Kept apart from the fetching so the upload, delete
// and download operations can read it without depending on each other.
import type { AccountState } from "./account-state";

/** A saved playlist whose id is also a cloud playlist's carries the synced mark. */
export function isSynced(account: Pick<AccountState, "cloudIds">, playlistId: string): boolean {
  return account.cloudIds.value.has(playlistId);
}

/** The name the cloud list gives a playlist, or null when the list does not hold it. */
export function cloudPlaylistName(
  account: Pick<AccountState, "cloudPlaylists">,
  playlistId: string,
): string | null {
  return account.cloudPlaylists.value.find((row) => row.id === playlistId)?.name ?? null;
}
