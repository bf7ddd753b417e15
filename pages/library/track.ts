// The player's records: the in-memory track and playlist, and the forms they take in the local
// database. A Track never changes after it is made; lists are replaced, never edited in place.
import type { RuleFields } from "./rule-fields";
import { playUrlOf } from "./timer-fields";
import { trackRecordFields, type TrackRecordFields } from "./track-record";

export interface Track extends TrackRecordFields {
  /** Provenance label; absent reads as "Uploaded Track". No screen shows it. */
  sub?: string;
  /** formatDuration of durationSeconds, made with the track. Screens format durationSeconds. */
  duration?: string;
  /** Object URL of `file`; the audio element plays through it. */
  url: string;
  file: File;
}

/** One queue track in the "currentQueue" store. */
export interface StoredTrack extends TrackRecordFields {
  /** Empty once the audio lives in the "tracks" store (see `audioSize`); older records hold it all. */
  fileData: ArrayBuffer;
  fileType: string;
  /** Bytes of the track's audio in the "tracks" store; absent on records that carry their audio. */
  audioSize?: number;
}

/** One entry of a saved playlist; keeps the File whole (structured copy). */
export interface StoredPlaylistTrack extends TrackRecordFields {
  /** The audio; stored as an empty file of the same name once the audio lives in "tracks". */
  file: File;
  /** Bytes of the track's audio in the "tracks" store; absent on records that carry their audio. */
  audioSize?: number;
}

/** One saved playlist in the "savedPlaylists" store; its rule fields are its routines' default. */
export interface StoredPlaylist extends RuleFields {
  id: string;
  name: string;
  tracks: StoredPlaylistTrack[];
}

/** A playlist's rule fields hold the meet rule for its routines that name none of their own. */
export interface Playlist extends RuleFields {
  id: string;
  name: string;
  tracks: Track[];
}

export const UPLOADED_TRACK_LABEL = "Uploaded Track";

/** m:ss with whole minutes unbounded (4500 s gives "75:00"); rounds down; missing counts as 0. */
export function formatDuration(seconds: number = 0): string {
  const total = Number.isFinite(seconds) && seconds > 0 ? seconds : 0;
  const minutes = Math.floor(total / 60);
  const rest = Math.floor(total % 60);
  return `${minutes}:${rest.toString().padStart(2, "0")}`;
}

/** Cuts the last extension: at least one character after the last ".", none of them "." or "/". */
export function titleFromFileName(fileName: string): string {
  const dot = fileName.lastIndexOf(".");
  if (dot < 0) return fileName;
  const extension = fileName.slice(dot + 1);
  if (extension.length === 0 || extension.includes("/")) return fileName;
  return fileName.slice(0, dot);
}

/** The title a track shows: the name without extension, or the whole name when that is empty
 * (a file named ".wav"), so no track is listed without a title. */
export function displayTitle(fileName: string): string {
  return titleFromFileName(fileName) || fileName;
}

/** Nearest whole second, halves up (2.5 s gives 3). */
export function roundDuration(seconds: number): number {
  return Math.floor(seconds + 0.5);
}

export function makeImportedTrack(
  file: File,
  probedSeconds: number,
  url: string,
  sub: string | undefined,
  now: () => Date = () => new Date(),
): Track {
  const durationSeconds = roundDuration(probedSeconds);
  return {
    id: crypto.randomUUID(),
    title: displayTitle(file.name),
    sub,
    duration: formatDuration(durationSeconds),
    fileName: file.name,
    url,
    durationSeconds,
    uploadedAt: now().toISOString(),
    file,
  };
}

/** A track read back from the database; every rebuilt track reads "Uploaded Track". */
export function rebuildTrack(
  record: Omit<StoredPlaylistTrack, "file"> & {
    file: File;
    sub?: string;
    duration?: string;
  },
  makeUrl: (file: File) => string = (f) => URL.createObjectURL(f),
): Track {
  return {
    ...trackRecordFields(record),
    title: record.title || record.fileName,
    sub: record.sub ?? UPLOADED_TRACK_LABEL,
    duration: record.duration ?? formatDuration(record.durationSeconds),
    url: playUrlOf(record, makeUrl),
    file: record.file,
  };
}
