// Importing the user's audio: loose files into "Uploaded Tracks", folders and picked files into new
// saved playlists. Files go in by name (numbers by value), are probed a few at a time for their
// duration, and every file that does not land is named in the import report.
import { signal } from "@preact/signals-core";
import { importList, savedPlaylists } from "./collections";
import {
  openFileEntry,
  readFolderRecursively,
  takeDrop,
  type DirectoryEntryLike,
  type DropDataLike,
  type EntryLike,
  type TakenDrop,
} from "./entries";
import { beginProgress, reportSkipped, type Skipped } from "./import-report";
import { createLimiter, mapLimited, type Limiter } from "./limiter";
import { compareNaturally, sortByName } from "./natural-order";
import { decodedSeconds } from "./length/decoded-length";
import { trueLength } from "./length/true-length";
import { probeDuration } from "./probe";
import { availableBytes } from "./storage-room";
import { appendTracksToPlaylist } from "./saved-playlists";
import { makeImportedTrack, UPLOADED_TRACK_LABEL, type Playlist, type Track } from "./track";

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
  /** Who lets a probe start; absent, the page's shared few-at-a-time limit. */
  limit?: Limiter;
}

/**
 * Probes at once, page-wide: each holds an audio element and the file's URL, and a probe's time
 * limit starts only with the probe, so a folder of hundreds neither floods memory nor times out.
 */
export const PROBES_AT_ONCE = 4;
const sharedProbeLimit = createLimiter(PROBES_AT_ONCE);
/** A decode holds a whole file and its sound: one at a time, page-wide. */
const sharedDecodeLimit = createLimiter(1);

export const defaultImportServices: ImportServices = {
  makeUrl: (file) => URL.createObjectURL(file),
  revokeUrl: (url) => URL.revokeObjectURL(url),
  probe: (url) => probeDuration(url),
  measure: (file) => trueLength(file, { decode: decodedSeconds, limit: sharedDecodeLimit }),
  now: () => new Date(),
  room: availableBytes,
};

/** Why the last playlist import was refused before it began; null when none was. */
export const importRefusal = signal<string | null>(null, {
  name: "importRefusal",
});

const MB = 1024 * 1024;

/**
 * Room the store keeps beyond the audio itself: the piece being written and the database's own
 * journal. A store filled to the last byte could not even delete.
 */
export const STORE_RESERVE_BYTES = 4 * MB;

function megabytes(bytes: number): string {
  return `${Math.max(1, Math.ceil(bytes / MB))} MB`;
}

/**
 * True when the files fit into what the web view may still store. A playlist's audio is kept on
 * this device, so one that cannot fit is refused before anything is probed or added.
 */
async function roomFor(
  name: string,
  files: readonly File[],
  services: ImportServices,
): Promise<boolean> {
  const needed = files.reduce((sum, file) => sum + file.size, 0) + STORE_RESERVE_BYTES;
  let free: number;
  try {
    const room = await services.room?.();
    if (typeof room !== "number" || !Number.isFinite(room)) return true;
    free = Math.max(0, room);
  } catch {
    return true;
  }
  if (needed <= free) return true;
  importRefusal.value =
    `Not enough space on this device to keep "${name}": ` +
    `${megabytes(needed)} needed, ${megabytes(free)} free. Nothing was imported.`;
  return false;
}

/** One flag for both drop zones: a drag is over a zone. */
export const dragHighlight = signal(false, { name: "dragHighlight" });

/** The file pickers' filter. */
export const PICKER_ACCEPT =
  "audio/mpeg,audio/mp3,audio/wav,audio/x-wav,audio/x-m4a,audio/mp4,audio/*,.mp3,.wav,.m4a";

const AUDIO_EXTENSION = /\.(mp3|wav|m4a|flac|ogg|aac)$/i;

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

const byFileName = (files: readonly File[]): File[] => sortByName(files, (file) => file.name);

/** Where a gesture names what it leaves out. */
type Note = (skipped: Skipped) => void;

/** Runs one gesture and reports what it left out once it has ended. */
async function reporting<T>(run: (note: Note) => Promise<T>): Promise<T> {
  const skipped: Skipped[] = [];
  try {
    return await run((entry) => skipped.push(entry));
  } finally {
    reportSkipped(skipped);
  }
}

/** Leaves out the files `test` refuses, naming them; gives the rest. */
function keepAudio(files: readonly File[], test: (file: File) => boolean, note: Note): File[] {
  return files.filter((file) => {
    if (test(file)) return true;
    note({ name: file.name, reason: "not audio" });
    return false;
  });
}

interface Probed {
  file: File;
  url: string;
  seconds: number;
}

async function probeOne(file: File, services: ImportServices, note: Note): Promise<Probed | null> {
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

/**
 * Probes the files a few at a time and gives the successes in the files' order. `onLanded` sees
 * each success as soon as every file before it has settled, so what lands keeps that order too.
 */
async function probeAll(
  files: readonly File[],
  services: ImportServices,
  note: Note,
  onLanded: (probed: Probed) => void = () => {},
): Promise<Probed[]> {
  const progress = beginProgress(files.length);
  const settled: Array<Probed | null | undefined> = new Array(files.length);
  let released = 0;
  const release = () => {
    for (; released < files.length && settled[released] !== undefined; released++) {
      const probed = settled[released];
      if (probed) onLanded(probed);
    }
  };
  try {
    await mapLimited(files, services.limit ?? sharedProbeLimit, async (file, index) => {
      settled[index] = await probeOne(file, services, note);
      progress.advance();
      release();
    });
  } finally {
    progress.end();
  }
  return settled.filter((probed): probed is Probed => !!probed);
}

async function looseFiles(
  files: readonly File[],
  services: ImportServices,
  note: Note,
): Promise<void> {
  await probeAll(byFileName(files), services, note, ({ file, url, seconds }) => {
    const track = makeImportedTrack(file, seconds, url, UPLOADED_TRACK_LABEL, services.now);
    importList.value = [...importList.value, track];
  });
}

/** Appends one track per probed file to "Uploaded Tracks", in file-name order. */
export function importLooseFiles(
  files: readonly File[],
  services: ImportServices = defaultImportServices,
): Promise<void> {
  return reporting((note) => looseFiles(files, services, note));
}

function withoutLabel(track: Track): Track {
  const { sub: _sub, duration: _duration, ...bare } = track;
  return bare;
}

async function folderPlaylist(
  folderName: string,
  files: readonly File[],
  label: string | null,
  services: ImportServices,
  note: Note,
): Promise<Playlist | null> {
  if (!(await roomFor(folderName, files, services))) return null;
  // Files of the same name (from different subfolders) keep their folder order.
  const probed = await probeAll(byFileName(files), services, note);
  const tracks = probed.map(({ file, url, seconds }) => {
    const track = makeImportedTrack(file, seconds, url, label ?? undefined, services.now);
    return label === null ? withoutLabel(track) : track;
  });
  if (tracks.length === 0) return null;
  const playlist: Playlist = {
    id: crypto.randomUUID(),
    name: folderName,
    tracks,
  };
  savedPlaylists.value = [...savedPlaylists.value, playlist];
  return playlist;
}

/**
 * Appends a playlist named after the folder with its probed tracks in file-name order. `label`
 * is the tracks' provenance label; null leaves them without label and duration text.
 */
export function importFolderAsPlaylist(
  folderName: string,
  files: readonly File[],
  label: string | null,
  services: ImportServices = defaultImportServices,
): Promise<Playlist | null> {
  return reporting((note) => folderPlaylist(folderName, files, label, services, note));
}

async function filesPlaylist(
  files: readonly File[],
  services: ImportServices,
  note: Note,
): Promise<Playlist | null> {
  const name = `Playlist ${savedPlaylists.value.length + 1}`;
  if (!(await roomFor(name, files, services))) return null;
  const probed = await probeAll(byFileName(files), services, note);
  const tracks = probed.map(({ file, url, seconds }) =>
    makeImportedTrack(file, seconds, url, UPLOADED_TRACK_LABEL, services.now),
  );
  if (tracks.length === 0) return null;
  const playlist: Playlist = { id: crypto.randomUUID(), name, tracks };
  savedPlaylists.value = [...savedPlaylists.value, playlist];
  return playlist;
}

/** Appends a playlist "Playlist N" (N fixed now) holding the probed files in file-name order. */
export function importFilesAsPlaylist(
  files: readonly File[],
  services: ImportServices = defaultImportServices,
): Promise<Playlist | null> {
  return reporting((note) => filesPlaylist(files, services, note));
}

/** Entries of a drop that its handling never reached: none of them lands. */
function notImported(entries: readonly EntryLike[], note: Note): void {
  for (const entry of entries) {
    note({ name: entry.name, reason: "not imported", folder: entry.isDirectory || undefined });
  }
}

/** A folder's audio files, naming the others; null (the folder named) when it cannot be read. */
async function readFolder(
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

/**
 * The player screen's zone: loose audio files go to "Uploaded Tracks" (not waited for), then each
 * folder becomes a playlist labelled with its name, one after another in drop order. An entry that
 * cannot be read ends the drop: what was appended stays, and the rest is named as not imported.
 */
export function importPlayerDrop(
  drop: TakenDrop,
  services: ImportServices = defaultImportServices,
): Promise<void> {
  return reporting(async (note) => {
    const folders: DirectoryEntryLike[] = [];
    const loose: File[] = [];
    for (const [index, entry] of drop.entries.entries()) {
      if (entry.isDirectory) {
        folders.push(entry);
        continue;
      }
      let file: File;
      try {
        file = await openFileEntry(entry);
      } catch {
        note({ name: entry.name, reason: "could not be read" });
        for (const kept of loose) note({ name: kept.name, reason: "not imported" });
        notImported([...folders, ...drop.entries.slice(index + 1)], note);
        return;
      }
      if (isAudioFile(file)) loose.push(file);
      else note({ name: file.name, reason: "not audio" });
    }
    const looseImport = loose.length > 0 ? looseFiles(loose, services, note) : Promise.resolve();
    for (const [index, folder] of folders.entries()) {
      const files = await readFolder(folder, isAudioFile, note);
      if (files === null) {
        notImported(folders.slice(index + 1), note);
        break;
      }
      if (files.length > 0) await folderPlaylist(folder.name, files, folder.name, services, note);
    }
    await looseImport;
  });
}

/**
 * The Playlists screen's zone: folders in drop order become playlists without label; the first
 * loose file makes one numbered playlist of every audio file of the drop and ends the handling.
 */
export function importPlaylistsDrop(
  drop: TakenDrop,
  services: ImportServices = defaultImportServices,
): Promise<void> {
  return reporting(async (note) => {
    for (const [index, entry] of drop.entries.entries()) {
      if (entry.isDirectory) {
        const files = await readFolder(entry, hasAudioType, note);
        if (files === null) {
          notImported(drop.entries.slice(index + 1), note);
          return;
        }
        if (files.length > 0) await folderPlaylist(entry.name, files, null, services, note);
        continue;
      }
      // The drop's file list also holds a stand-in for each folder; those are not loose files.
      const folderNames = new Set(drop.entries.filter((e) => e.isDirectory).map((e) => e.name));
      const loose = drop.files.filter((file) => !folderNames.has(file.name));
      const files = keepAudio(loose, hasAudioType, note);
      notImported(
        drop.entries.slice(index + 1).filter((later) => later.isDirectory),
        note,
      );
      if (files.length > 0) await filesPlaylist(files, services, note);
      return;
    }
  });
}

/** The player screen's picker: files with an audio type go to "Uploaded Tracks". */
export function importPickedLooseFiles(
  files: readonly File[],
  services: ImportServices = defaultImportServices,
): Promise<void> {
  return reporting((note) => looseFiles(keepAudio(files, hasAudioType, note), services, note));
}

/** The Playlists screen's picker: one numbered playlist; a pick that keeps no file adds none. */
export function importPickedPlaylistFiles(
  files: readonly File[],
  services: ImportServices = defaultImportServices,
): Promise<Playlist | null> {
  return reporting(async (note) => {
    const kept = keepAudio(files, isPickedPlaylistFile, note);
    return kept.length > 0 ? filesPlaylist(kept, services, note) : null;
  });
}

/**
 * Files picked onto a saved playlist's card join its end in file-name order, with the same tests,
 * space check and report as a picked playlist. A playlist deleted meanwhile takes none of them.
 */
export function importFilesIntoPlaylist(
  playlistId: string,
  files: readonly File[],
  services: ImportServices = defaultImportServices,
): Promise<Track[]> {
  return reporting(async (note) => {
    const target = savedPlaylists.value.find((playlist) => playlist.id === playlistId);
    const kept = keepAudio(files, isPickedPlaylistFile, note);
    if (!target || kept.length === 0) return [];
    if (!(await roomFor(target.name, kept, services))) return [];
    const probed = await probeAll(byFileName(kept), services, note);
    const tracks = probed.map(({ file, url, seconds }) =>
      makeImportedTrack(file, seconds, url, UPLOADED_TRACK_LABEL, services.now),
    );
    const added = appendTracksToPlaylist(playlistId, tracks);
    for (const [at, track] of tracks.entries()) {
      if (added.includes(track)) continue;
      services.revokeUrl(track.url);
      note({ name: probed[at]!.file.name, reason: "not imported" });
    }
    return added;
  });
}

export interface DropEventLike {
  preventDefault(): void;
  stopPropagation(): void;
  readonly dataTransfer: DropDataLike | null;
}

/**
 * A drop on a zone: the web view is kept from opening the files, the highlight goes, and what the
 * drop carried is taken now, while the event is handled; the import itself runs afterwards.
 */
function handleZoneDrop(
  event: DropEventLike,
  importDrop: (drop: TakenDrop) => Promise<void>,
): Promise<void> {
  event.preventDefault();
  event.stopPropagation();
  dragHighlight.value = false;
  const drop = takeDrop(event.dataTransfer);
  return drop ? importDrop(drop) : Promise.resolve();
}

export function handlePlayerZoneDrop(
  event: DropEventLike,
  services: ImportServices = defaultImportServices,
): Promise<void> {
  return handleZoneDrop(event, (drop) => importPlayerDrop(drop, services));
}

export function handlePlaylistsZoneDrop(
  event: DropEventLike,
  services: ImportServices = defaultImportServices,
): Promise<void> {
  return handleZoneDrop(event, (drop) => importPlaylistsDrop(drop, services));
}
