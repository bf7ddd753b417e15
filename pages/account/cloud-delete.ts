// Taking a playlist out of the cloud: its row first (its track rows go with it), then the audio
// files the tracks named. A delete that removed no row did nothing the coach asked for, so it is
// reported as a failure, never as done.
import type { AccountState } from "./account-state";
import type { BackendClient } from "./client";
import { readAllPages, type PageAnswer } from "./cloud-pages";
import { refreshCloudPlaylists } from "./cloud-list";
import { cloudText, failureReason, showCloudNotice, type CloudOutcome } from "./cloud-notices";
import { AUDIO_BUCKET } from "./cloud-playlists";
import { cloudPlaylistName } from "./cloud-state";

export interface DeleteDeps {
  client(): BackendClient | null;
  refresh(): Promise<void>;
}

/** Raised for a delete that found nothing of the caller's to remove. */
export const NOT_REMOVED_REASON = "it is not among your cloud playlists";

/** The audio paths a cloud playlist's tracks hold now. */
export async function cloudAudioPaths(
  client: BackendClient,
  playlistId: string,
): Promise<string[]> {
  const { data, error } = await readAllPages<{ storage_path: string }>(
    (from, to) =>
      client
        .from("tracks")
        .select("storage_path")
        .eq("playlist_id", playlistId)
        .order("id")
        .range(from, to) as unknown as PromiseLike<PageAnswer<{ storage_path: string }>>,
  );
  if (error) throw error;
  return data.map((row) => row.storage_path);
}

async function deleteRow(client: BackendClient, playlistId: string): Promise<number> {
  const { data, error } = await client.from("playlists").delete().eq("id", playlistId).select();
  if (error) throw error;
  return (data as unknown[] | null)?.length ?? 0;
}

/** Deletes the cloud copy of a playlist; `name` is the one the coach knows it by. */
export async function deleteCloudPlaylist(
  account: AccountState,
  playlistId: string,
  name: string = cloudPlaylistName(account, playlistId) ?? "the playlist",
  deps: DeleteDeps = {
    client: account.client,
    refresh: () => refreshCloudPlaylists(account),
  },
): Promise<CloudOutcome> {
  const client = deps.client();
  let paths: string[];
  try {
    if (!client) throw new Error("no cloud account is set up");
    // Read before the rows go: afterwards nothing names the files any more.
    paths = await cloudAudioPaths(client, playlistId);
    const removed = await deleteRow(client, playlistId);
    if (removed === 0) {
      showCloudNotice(account, cloudText.deleteFailed(name, NOT_REMOVED_REASON));
      await deps.refresh();
      return { ok: false, reason: NOT_REMOVED_REASON };
    }
  } catch (error) {
    console.error("Cloud delete failed:", error);
    const reason = failureReason(error);
    showCloudNotice(account, cloudText.deleteFailed(name, reason));
    return { ok: false, reason };
  }
  await deps.refresh();
  if (paths.length === 0) return { ok: true };
  try {
    const { error } = await client.storage.from(AUDIO_BUCKET).remove(paths);
    if (error) throw error;
  } catch (error) {
    console.error("Cloud delete failed:", error);
    const reason = failureReason(error);
    showCloudNotice(account, cloudText.deleteFilesLeft(name, reason));
    return { ok: false, reason };
  }
  return { ok: true };
}
