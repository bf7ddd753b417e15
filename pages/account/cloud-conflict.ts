// A playlist changed on another device since this one last had it: the cloud refused the upload,
// or Sync showed "newer in the cloud". The coach is told what differs and chooses: "Keep both",
// "Replace the cloud copy" or "Take the cloud copy". Nothing is lost whichever way.
import type { SavedPlaylistOperations } from "../library/saved-playlists";
import type { Playlist } from "../library/track";
import type { AccountState } from "./account-state";
import { refreshCloudPlaylists } from "./cloud-list";
import type { CloudOutcome } from "./cloud-notices";
import { downloadCloudPlaylist } from "./cloud-playlists";
import { orderByTrackOrder, type CloudPlaylistRow } from "./cloud-rows";
import { rememberVersion } from "./cloud-versions";

export interface CloudConflict {
  id: string;
  name: string;
  /** The version the cloud holds now; a replacement names it. */
  cloudVersion: number;
  /** What the cloud copy has that this device's does not, and the other way round. */
  differences: string[];
}

type LocalSide = Pick<Playlist, "name"> & { tracks: readonly { id: string; title: string }[] };

const quoted = (titles: readonly string[]) => titles.map((title) => `"${title}"`).join(", ");

/** One line per difference, in the coach's words; the same tracks saved again say so. */
export function cloudDifferences(local: LocalSide, cloud: CloudPlaylistRow): string[] {
  const lines: string[] = [];
  if (local.name !== cloud.name) lines.push(`In the cloud it is named "${cloud.name}".`);
  const cloudTracks = Array.isArray(cloud.track_order)
    ? orderByTrackOrder(cloud.tracks ?? [], cloud.track_order)
    : (cloud.tracks ?? []);
  const localIds = new Set(local.tracks.map((track) => track.id));
  const cloudIds = new Set(cloudTracks.map((track) => track.id));
  const onlyCloud = [...new Map(cloudTracks.map((t) => [t.id, t.title])).entries()]
    .filter(([id]) => !localIds.has(id))
    .map(([, title]) => title);
  const onlyHere = [...new Map(local.tracks.map((t) => [t.id, t.title])).entries()]
    .filter(([id]) => !cloudIds.has(id))
    .map(([, title]) => title);
  if (onlyCloud.length > 0) lines.push(`Only in the cloud: ${quoted(onlyCloud)}.`);
  if (onlyHere.length > 0) lines.push(`Only on this device: ${quoted(onlyHere)}.`);
  if (onlyCloud.length === 0 && onlyHere.length === 0) {
    const order = (tracks: readonly { id: string }[]) => tracks.map((t) => t.id).join(",");
    if (order(cloudTracks) !== order(local.tracks)) lines.push("The tracks play in another order.");
  }
  if (lines.length === 0) lines.push("The same tracks, saved again from another device.");
  return lines;
}

/** Reads the cloud copy again and asks the coach; false when the cloud no longer holds it. */
export async function raiseCloudConflict(
  account: AccountState,
  local: LocalSide & { id: string },
  refresh: () => Promise<void> = () => refreshCloudPlaylists(account),
): Promise<boolean> {
  await refresh();
  const row = account.cloudPlaylists.value.find((candidate) => candidate.id === local.id);
  if (!row || typeof row.version !== "number") return false;
  account.cloudConflict.value = {
    id: local.id,
    name: local.name,
    cloudVersion: row.version,
    differences: cloudDifferences(local, row),
  };
  return true;
}

export function dismissCloudConflict(account: AccountState): void {
  account.cloudConflict.value = null;
}

export type Upload = (playlistId: string) => Promise<CloudOutcome>;
type Library = Pick<SavedPlaylistOperations, "upsertPlaylist" | "duplicatePlaylist">;

function takeRequest(account: AccountState): CloudConflict | null {
  const request = account.cloudConflict.value;
  account.cloudConflict.value = null;
  return request;
}

/** "Replace the cloud copy": this device's playlist goes up over the version the coach saw. */
export async function replaceCloudCopy(account: AccountState, upload: Upload): Promise<void> {
  const request = takeRequest(account);
  const user = account.signedInUser.value;
  if (!request || !user) return;
  rememberVersion(account, user.id, request.id, request.cloudVersion);
  await upload(request.id);
}

/** "Take the cloud copy": the cloud's playlist replaces this device's in place. */
export async function takeCloudCopy(account: AccountState, library: Library): Promise<void> {
  const request = takeRequest(account);
  if (request) await downloadCloudPlaylist(account, library, request.id);
}

/**
 * "Keep both": this device's playlist stays as a copy of its own, uploaded as a new cloud
 * playlist, and the cloud's version comes down under the playlist's own id.
 */
export async function keepBoth(
  account: AccountState,
  library: Library,
  upload: Upload,
): Promise<void> {
  const request = takeRequest(account);
  if (!request) return;
  const copy = library.duplicatePlaylist(request.id);
  await downloadCloudPlaylist(account, library, request.id);
  if (copy) await upload(copy.id);
}
