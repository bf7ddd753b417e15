// Importing the user's audio: loose files into "Uploaded Tracks", folders and picked files into new
// saved playlists. Every file is probed for its duration; a file whose probe fails is left out.
import { signal } from "@preact/signals-core";
import { importList, savedPlaylists } from "./collections";
import {
  openFileEntry,
  readFolderRecursively,
  takeDrop,
  type DirectoryEntryLike,
  type DropDataLike,
  type TakenDrop,
} from "./entries";
import { probeDuration } from "./probe";
import { makeImportedTrack, UPLOADED_TRACK_LABEL, type Playlist, type Track } from "./track";

export { probeDuration } from "./probe";
export { readFolderRecursively, takeDrop, type TakenDrop } from "./entries";

export interface ImportServices {
  makeUrl(file: File): string;
  revokeUrl(url: string): void;
  probe(url: string): Promise<number>;
  now(): Date;
  /** The web view's storage estimate; absent or failing, the import goes ahead. */
  estimate?(): Promise<StorageEstimate>;
}

export const defaultImportServices: ImportServices = {
  makeUrl: (file) => URL.createObjectURL(file),
  revokeUrl: (url) => URL.revokeObjectURL(url),
  probe: (url) => probeDuration(url),
  now: () => new Date(),
  estimate: () => navigator.storage.estimate(),
};

/** Why the last playlist import was refused before it began; null when none was. */
export const importRefusal = signal<string | null>(null, {
  name: "importRefusal",
});

const MB = 1024 * 1024;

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
  const needed = files.reduce((sum, file) => sum + file.size, 0);
  let free: number;
  try {
    const estimate = await services.estimate?.();
    if (!estimate || typeof estimate.quota !== "number") return true;
    free = Math.max(0, estimate.quota - (estimate.usage ?? 0));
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
  a.fileName.localeCompare(b.fileName);

interface Probed {
  file: File;
  url: string;
  seconds: number;
}

/** Probes every file at once; `onProbed` runs as each succeeds. Failed files are let go. */
async function probeAll(
  files: readonly File[],
  services: ImportServices,
  onProbed: (probed: Probed) => void = () => {},
): Promise<Array<Probed | null>> {
  return Promise.all(
    files.map(async (file) => {
      let url: string;
      try {
        url = services.makeUrl(file);
      } catch {
        return null;
      }
      try {
        const seconds = await services.probe(url);
        const probed = { file, url, seconds };
        onProbed(probed);
        return probed;
      } catch {
        services.revokeUrl(url);
        return null;
      }
    }),
  );
}

/** Appends one track per probed file to "Uploaded Tracks", in the order the probes finish. */
export async function importLooseFiles(
  files: readonly File[],
  services: ImportServices = defaultImportServices,
): Promise<void> {
  await probeAll(files, services, ({ file, url, seconds }) => {
    const track = makeImportedTrack(file, seconds, url, UPLOADED_TRACK_LABEL, services.now);
    importList.value = [...importList.value, track];
  });
}

function withoutLabel(track: Track): Track {
  const { sub: _sub, duration: _duration, ...bare } = track;
  return bare;
}

/**
 * Appends a playlist named after the folder with its probed tracks sorted by file name. `label`
 * is the tracks' provenance label; null leaves them without label and duration text.
 */
export async function importFolderAsPlaylist(
  folderName: string,
  files: readonly File[],
  label: string | null,
  services: ImportServices = defaultImportServices,
): Promise<Playlist | null> {
  if (!(await roomFor(folderName, files, services))) return null;
  const probed = await probeAll(files, services);
  // Tracks stay in the order met, so files of the same name keep their folder order.
  const tracks = probed
    .filter((result): result is Probed => result !== null)
    .map(({ file, url, seconds }) => {
      const track = makeImportedTrack(file, seconds, url, label ?? undefined, services.now);
      return label === null ? withoutLabel(track) : track;
    })
    .sort(compareFileNames);
  if (tracks.length === 0) return null;
  const playlist: Playlist = {
    id: crypto.randomUUID(),
    name: folderName,
    tracks,
  };
  savedPlaylists.value = [...savedPlaylists.value, playlist];
  return playlist;
}

/** Appends a playlist "Playlist N" (N fixed now) holding the probed files in finishing order. */
export async function importFilesAsPlaylist(
  files: readonly File[],
  services: ImportServices = defaultImportServices,
): Promise<Playlist | null> {
  const name = `Playlist ${savedPlaylists.value.length + 1}`;
  if (!(await roomFor(name, files, services))) return null;
  const tracks: Track[] = [];
  await probeAll(files, services, ({ file, url, seconds }) => {
    tracks.push(makeImportedTrack(file, seconds, url, UPLOADED_TRACK_LABEL, services.now));
  });
  if (tracks.length === 0) return null;
  const playlist: Playlist = { id: crypto.randomUUID(), name, tracks };
  savedPlaylists.value = [...savedPlaylists.value, playlist];
  return playlist;
}

/**
 * The player screen's zone: loose audio files go to "Uploaded Tracks" (not waited for), then each
 * folder becomes a playlist labelled with its name, one after another in drop order. An entry that
 * cannot be read ends the drop; what was appended stays.
 */
export async function importPlayerDrop(
  drop: TakenDrop,
  services: ImportServices = defaultImportServices,
): Promise<void> {
  const folders: DirectoryEntryLike[] = [];
  const loose: File[] = [];
  let looseImport: Promise<void> = Promise.resolve();
  try {
    for (const entry of drop.entries) {
      if (entry.isDirectory) folders.push(entry);
      else {
        const file = await openFileEntry(entry);
        if (isAudioFile(file)) loose.push(file);
      }
    }
    if (loose.length > 0) looseImport = importLooseFiles(loose, services);
    for (const folder of folders) {
      const files = await readFolderRecursively(folder, isAudioFile);
      if (files.length > 0) await importFolderAsPlaylist(folder.name, files, folder.name, services);
    }
  } catch {
    // Unreadable entry: the rest of this drop is not imported, and nothing is reported.
  }
  await looseImport;
}

/**
 * The Playlists screen's zone: folders in drop order become playlists without label; the first
 * loose file makes one numbered playlist of every audio file of the drop and ends the handling.
 */
export async function importPlaylistsDrop(
  drop: TakenDrop,
  services: ImportServices = defaultImportServices,
): Promise<void> {
  try {
    for (const entry of drop.entries) {
      if (entry.isDirectory) {
        const files = await readFolderRecursively(entry, hasAudioType);
        if (files.length > 0) await importFolderAsPlaylist(entry.name, files, null, services);
      } else {
        const files = drop.files.filter(hasAudioType);
        if (files.length > 0) await importFilesAsPlaylist(files, services);
        return;
      }
    }
  } catch {
    // Unreadable entry: the rest of this drop is not imported, and nothing is reported.
  }
}

/** The player screen's picker: files with an audio type go to "Uploaded Tracks". */
export function importPickedLooseFiles(
  files: readonly File[],
  services: ImportServices = defaultImportServices,
): Promise<void> {
  return importLooseFiles(files.filter(hasAudioType), services);
}

/** The Playlists screen's picker: one numbered playlist; a pick that keeps no file adds none. */
export function importPickedPlaylistFiles(
  files: readonly File[],
  services: ImportServices = defaultImportServices,
): Promise<Playlist | null> {
  return importFilesAsPlaylist(files.filter(isPickedPlaylistFile), services);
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
