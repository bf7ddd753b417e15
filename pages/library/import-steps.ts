// Importing the user's audio, the parts that hold no state: which files count as audio, the
// probe of one file, the reading of a dropped folder, and the services a browser page imports
// with. The library's importer (importer.ts) puts them together.
import {
  readFolderRecursively,
  type DirectoryEntryLike,
  type DropDataLike,
  type EntryLike,
} from "./entries";
import type { Skipped } from "./import-report";
import { createLimiter, type Limiter } from "./limiter";
import { compareNaturally, sortByName } from "./natural-order";
import { decodedSeconds } from "./length/decoded-length";
import { trueLength } from "./length/true-length";
import { probeDuration } from "./probe";
import { availableBytes } from "./storage-room";
import type { Track } from "./track";

export { probeDuration } from "./probe";
export { readFolderRecursively, takeDrop, type TakenDrop } from "./entries";

export interface ImportServices {
  makeUrl(file: File): string;
  revokeUrl(url: string): void;
  probe(url: string): Promise<number>;
  /**
   * The file's true length where its bytes tell it; null (or absent) keeps the probe's answer,
   * which the element takes from the header and which for some formats is only a guess.
   */
  measure?(file: File): Promise<number | null>;
  now(): Date;
  /** Bytes this device can still store; null (or absent, or failing) when it cannot tell. */
  room?(): Promise<number | null>;
  /** Who lets a probe start; absent, the library's shared few-at-a-time limit. */
  limit?: Limiter;
}

/**
 * Probes at once, library-wide: each holds an audio element and the file's URL, and a probe's time
 * limit starts only with the probe, so a folder of hundreds neither floods memory nor times out.
 */
export const PROBES_AT_ONCE = 4;

/** The page's own services; a decode holds a whole file and its sound, so one runs at a time. */
export function createBrowserImportServices(): ImportServices {
  const decodeLimit = createLimiter(1);
  return {
    makeUrl: (file) => URL.createObjectURL(file),
    revokeUrl: (url) => URL.revokeObjectURL(url),
    probe: (url) => probeDuration(url),
    measure: (file) => trueLength(file, { decode: decodedSeconds, limit: decodeLimit }),
    now: () => new Date(),
    room: availableBytes,
  };
}

export const MB = 1024 * 1024;

/**
 * Room the store keeps beyond the audio itself: the piece being written and the database's own
 * journal. A store filled to the last byte could not even delete.
 */
export const STORE_RESERVE_BYTES = 4 * MB;

export function megabytes(bytes: number): string {
  return `${Math.max(1, Math.ceil(bytes / MB))} MB`;
}

/** The file pickers' filter. */
export const PICKER_ACCEPT =
  "audio/mpeg,audio/mp3,audio/wav,audio/x-wav,audio/x-m4a,audio/mp4,audio/*,.mp3,.wav,.m4a";

const AUDIO_EXTENSION = /\.(mp3|wav|m4a|flac|ogg|aac)$/i;

/** What the player screen's zone says it takes: every format that imports and plays. */
export const IMPORTED_FORMATS = "MP3, WAV, M4A, AAC, FLAC, OGG";

export function hasAudioType(file: File): boolean {
  return file.type.startsWith("audio/");
}

/** The player screen's drop test: an audio type, or a known audio extension in any case. */
export function isAudioFile(file: File): boolean {
  return hasAudioType(file) || AUDIO_EXTENSION.test(file.name);
}

/** The Playlists screen's picker test: an audio type, or ".mp3", ".wav", ".m4a" in lower case. */
export function isPickedPlaylistFile(file: File): boolean {
  return hasAudioType(file) || /\.(mp3|wav|m4a)$/.test(file.name);
}

export const compareFileNames = (a: Track, b: Track): number =>
  compareNaturally(a.fileName, b.fileName);

export const byFileName = (files: readonly File[]): File[] =>
  sortByName(files, (file) => file.name);

/** Where a gesture names what it leaves out. */
export type Note = (skipped: Skipped) => void;

/** Leaves out the files `test` refuses, naming them; gives the rest. */
export function keepAudio(
  files: readonly File[],
  test: (file: File) => boolean,
  note: Note,
): File[] {
  return files.filter((file) => {
    if (test(file)) return true;
    note({ name: file.name, reason: "not audio" });
    return false;
  });
}

export interface Probed {
  file: File;
  url: string;
  seconds: number;
}

export async function probeOne(
  file: File,
  services: ImportServices,
  note: Note,
): Promise<Probed | null> {
  let url: string;
  try {
    url = services.makeUrl(file);
  } catch {
    note({ name: file.name, reason: "could not be read" });
    return null;
  }
  try {
    const probed = await services.probe(url);
    // The element has read the file; the length the track lands with comes from its bytes.
    const measured = await services.measure?.(file).catch(() => null);
    return { file, url, seconds: measured ?? probed };
  } catch {
    services.revokeUrl(url);
    note({ name: file.name, reason: "could not be read" });
    return null;
  }
}

export function withoutLabel(track: Track): Track {
  const { sub: _sub, duration: _duration, ...bare } = track;
  return bare;
}

/** Entries of a drop that its handling never reached: none of them lands. */
export function notImported(entries: readonly EntryLike[], note: Note): void {
  for (const entry of entries) {
    note({ name: entry.name, reason: "not imported", folder: entry.isDirectory || undefined });
  }
}

/** A folder's audio files, naming the others; null (the folder named) when it cannot be read. */
export async function readFolder(
  folder: DirectoryEntryLike,
  test: (file: File) => boolean,
  note: Note,
): Promise<File[] | null> {
  const refused: File[] = [];
  try {
    const files = await readFolderRecursively(folder, test, (file) => refused.push(file));
    for (const file of refused) note({ name: file.name, reason: "not audio" });
    return files;
  } catch {
    note({ name: folder.name, reason: "could not be read", folder: true });
    return null;
  }
}

export interface DropEventLike {
  preventDefault(): void;
  stopPropagation(): void;
  readonly dataTransfer: DropDataLike | null;
}
