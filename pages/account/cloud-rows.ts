// Rows of the backend tables as the player reads them, and the pure rules applied to them.
import { formatDuration } from "../library/track";
import type { CloudRoutineColumns } from "./cloud-routine";

/** A track as the playlist list query embeds it: enough for a card's summary. */
export interface CloudTrackSummary {
  id: string;
  title: string;
  duration: number;
}

export interface CloudPlaylistRow {
  id: string;
  name: string;
  /** Track ids in playing order; anything but a list makes a download fail. */
  track_order: unknown;
  created_at: string;
  /** One more with every change; absent on a backend without versions. */
  version?: number;
  /** Embedded by the list query; absent on the single-row query. */
  tracks?: CloudTrackSummary[];
}

/** The routine columns may be missing on rows of an older backend; null plays the track as it is. */
export interface CloudTrackRow extends Partial<CloudRoutineColumns> {
  id: string;
  title: string;
  duration: number;
  storage_path: string;
  playlist_id: string;
  created_at: string;
}

export const DEFAULT_FILE_NAME = "track.mp3";
export const DEFAULT_FILE_TYPE = "audio/mpeg";

/** The last "/"-separated segment of a storage path; "track.mp3" when that is empty. */
export function cloudFileName(storagePath: string): string {
  const last = storagePath.slice(storagePath.lastIndexOf("/") + 1);
  return last.length > 0 ? last : DEFAULT_FILE_NAME;
}

/**
 * The playing order: the tracks named by `trackOrder`, in its order (unknown ids skipped, an id
 * named twice gives the track twice), then every track it does not name, in the order given.
 */
export function orderByTrackOrder<T extends { id: string }>(
  tracks: readonly T[],
  trackOrder: unknown,
): T[] {
  if (!Array.isArray(trackOrder)) throw new TypeError("track_order is not a list");
  const byId = new Map<string, T>();
  for (const track of tracks) if (!byId.has(track.id)) byId.set(track.id, track);
  const named = new Set<unknown>(trackOrder);
  const ordered: T[] = [];
  for (const id of trackOrder) {
    const track = typeof id === "string" ? byId.get(id) : undefined;
    if (track) ordered.push(track);
  }
  for (const track of tracks) if (!named.has(track.id)) ordered.push(track);
  return ordered;
}

export interface CloudCardSummary {
  count: number;
  /** The first two tracks in playing order, durations as m:ss. */
  firstTracks: { id: string; title: string; duration: string }[];
  /** Tracks beyond the first two. */
  more: number;
  totalDuration: string;
}

/** What a cloud card shows of a row's tracks, in the order a download would give them. */
export function cloudCardSummary(row: CloudPlaylistRow): CloudCardSummary {
  const tracks = row.tracks ?? [];
  const ordered = Array.isArray(row.track_order)
    ? orderByTrackOrder(tracks, row.track_order)
    : tracks;
  const seconds = (track: CloudTrackSummary) =>
    Number.isFinite(track.duration) ? track.duration : 0;
  return {
    count: ordered.length,
    firstTracks: ordered.slice(0, 2).map((track) => ({
      id: track.id,
      title: track.title,
      duration: formatDuration(seconds(track)),
    })),
    more: Math.max(0, ordered.length - 2),
    totalDuration: formatDuration(ordered.reduce((sum, track) => sum + seconds(track), 0)),
  };
}
