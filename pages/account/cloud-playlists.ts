// Reading cloud playlists and downloading them, audio included, into the saved playlists.
import type { SavedPlaylistOperations } from "../library/saved-playlists";
import { playUrlOf, timerFieldsOfFile } from "../library/timer-fields";
import { trackRecordFields } from "../library/track-record";
import {
  formatDuration,
  type Playlist,
  type StoredPlaylistTrack,
  type Track,
} from "../library/track";
import type { AccountState } from "./account-state";
import { readAllInQueryOrder, readAllPages, type PageAnswer } from "./cloud-pages";
import {
  cloudFileName,
  DEFAULT_FILE_TYPE,
  orderByTrackOrder,
  type CloudPlaylistRow,
  type CloudTrackRow,
} from "./cloud-rows";
import { cloudText, failureReason, showCloudNotice } from "./cloud-notices";
import { routineFromColumns } from "./cloud-routine";
import { cloudPlaylistName } from "./cloud-state";
import { rememberVersion } from "./cloud-versions";

export const AUDIO_BUCKET = "audio-tracks";
export const CLOUD_TRACK_LABEL = "Cloud Track";
/** The list query embeds each playlist's track summaries for the cards. */
const LIST_COLUMNS = "*, tracks(id, title, duration)";

/** Newest first; empty without a client or when the query fails. */
export async function listCloudPlaylists(account: AccountState): Promise<CloudPlaylistRow[]> {
  const client = account.client();
  if (!client) return [];
  // Ordered by id too, so a page boundary never falls between two rows of one time.
  const { data, error } = await readAllPages<CloudPlaylistRow>(
    (from, to) =>
      client
        .from("playlists")
        .select(LIST_COLUMNS)
        .order("created_at", { ascending: false })
        .order("id")
        .range(from, to) as unknown as PromiseLike<PageAnswer<CloudPlaylistRow>>,
  );
  if (error) {
    console.error("Error fetching playlists:", error);
    showCloudNotice(account, cloudText.listFailed(failureReason(error)));
    return [];
  }
  return data;
}

export interface FetchedCloudPlaylist {
  playlist: CloudPlaylistRow | null;
  tracks: CloudTrackRow[];
}

/** The playlist row and its track rows, both asked at once; failures read as missing. */
export async function fetchCloudPlaylist(
  account: Pick<AccountState, "client">,
  id: string,
): Promise<FetchedCloudPlaylist> {
  const client = account.client();
  if (!client) return { playlist: null, tracks: [] };
  const [playlist, tracks] = await Promise.all([
    client
      .from("playlists")
      .select("*")
      .eq("id", id)
      .single()
      .then(
        ({ data, error }) => (error ? null : ((data as CloudPlaylistRow | null) ?? null)),
        () => null,
      ),
    readAllInQueryOrder<CloudTrackRow>((from, to, ordered) => {
      const query = client.from("tracks").select("*").eq("playlist_id", id);
      return (ordered ? query.order("id") : query).range(from, to) as unknown as PromiseLike<
        PageAnswer<CloudTrackRow>
      >;
    }).then(
      ({ data, error }) => (error ? [] : data),
      () => [] as CloudTrackRow[],
    ),
  ]);
  return { playlist, tracks };
}

/** One audio file from the bucket, named after its path; null when the download fails. */
export async function downloadCloudTrack(
  account: Pick<AccountState, "client">,
  path: string,
): Promise<File | null> {
  const client = account.client();
  if (!client) return null;
  const { data, error } = await client.storage.from(AUDIO_BUCKET).download(path);
  if (error || !data) {
    console.error("Error downloading track:", error);
    return null;
  }
  return new File([data], cloudFileName(path), {
    type: data.type || DEFAULT_FILE_TYPE,
  });
}

/** A downloaded track before it becomes a Track: a saved playlist track's fields, file whole. */
export type CloudTrackRecord = StoredPlaylistTrack;

export interface CloudPlaylistRecord {
  id: string;
  name: string;
  tracks: CloudTrackRecord[];
  /** Titles of the tracks whose audio could not be downloaded, in query order. */
  missingTitles: string[];
  /** The cloud version downloaded; none on a backend without versions. */
  version?: number | null;
}

/** Downloads a cloud playlist's files one after another and puts them in playing order. */
export async function buildCloudPlaylist(
  account: Pick<AccountState, "client">,
  id: string,
): Promise<CloudPlaylistRecord | null> {
  if (!account.client()) return null;
  const { playlist, tracks } = await fetchCloudPlaylist(account, id);
  if (!playlist) return null;
  const kept: CloudTrackRecord[] = [];
  const missingTitles: string[] = [];
  for (const row of tracks) {
    // One at a time: a playlist's audio is held in memory until it is merged.
    const file = await downloadCloudTrack(account, row.storage_path);
    if (!file) {
      missingTitles.push(row.title);
      continue;
    }
    // The cloud's columns under the record's names; the mapper cleans them as a stored record.
    const fields = trackRecordFields({
      id: row.id,
      title: row.title,
      fileName: file.name,
      durationSeconds: row.duration,
      uploadedAt: row.created_at,
      ...routineFromColumns(row),
      // A timer's settings travel in its own small file.
      ...(await timerFieldsOfFile(file)),
    });
    kept.push({ ...fields, file });
  }
  return {
    id: playlist.id,
    name: playlist.name,
    tracks: orderByTrackOrder(kept, playlist.track_order),
    missingTitles,
    version: typeof playlist.version === "number" ? playlist.version : null,
  };
}

export function toPlaylist(
  record: CloudPlaylistRecord,
  makeUrl: (file: File) => string = (file) => URL.createObjectURL(file),
): Playlist {
  const tracks = record.tracks.map((track): Track => ({
    ...trackRecordFields(track),
    sub: CLOUD_TRACK_LABEL,
    duration: formatDuration(track.durationSeconds),
    url: playUrlOf(track, makeUrl),
    file: track.file,
  }));
  return { id: record.id, name: record.name, tracks };
}

/** The saved playlists a downloaded playlist joins (the library's). */
type SavedPlaylistsTarget = Pick<SavedPlaylistOperations, "upsertPlaylist">;

/** Downloads and merges; the merged playlist, or null when nothing was merged. */
async function downloadAndMerge(
  account: AccountState,
  saved: SavedPlaylistsTarget,
  id: string,
  makeUrl?: (file: File) => string,
): Promise<Playlist | null> {
  account.downloadingPlaylistId.value = id;
  const name = () => cloudPlaylistName(account, id) ?? "the playlist";
  try {
    const record = await buildCloudPlaylist(account, id);
    if (!record) {
      if (account.client()) showCloudNotice(account, cloudText.downloadGone(name()));
      return null;
    }
    const playlist = toPlaylist(record, makeUrl);
    saved.upsertPlaylist(playlist);
    // This device now has that version: its next upload builds on it.
    const user = account.signedInUser.value;
    if (user && typeof record.version === "number")
      rememberVersion(account, user.id, record.id, record.version);
    if (record.missingTitles.length > 0) {
      showCloudNotice(account, cloudText.downloadPartial(record.name, record.missingTitles));
    }
    return playlist;
  } catch (error) {
    console.error("Download failed:", error);
    showCloudNotice(account, cloudText.downloadFailed(name(), failureReason(error)));
    return null;
  } finally {
    // Shared by overlapping downloads: the first to end clears it for all.
    account.downloadingPlaylistId.value = null;
  }
}

/** The download button of a cloud card: the playlist lands in the saved playlists. */
export async function downloadCloudPlaylist(
  account: AccountState,
  saved: SavedPlaylistsTarget,
  id: string,
  makeUrl?: (file: File) => string,
): Promise<void> {
  await downloadAndMerge(account, saved, id, makeUrl);
}

/**
 * "Send to Session" on a cloud card: rows without audio cannot play, so the playlist is downloaded
 * first and the confirmation is raised with the downloaded tracks.
 */
export async function sendCloudPlaylistToSession(
  account: AccountState,
  saved: SavedPlaylistsTarget,
  id: string,
  raise: (playlist: Playlist) => void,
  makeUrl?: (file: File) => string,
): Promise<void> {
  const playlist = await downloadAndMerge(account, saved, id, makeUrl);
  if (playlist) raise(playlist);
}
