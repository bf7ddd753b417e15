// The library's importer: loose files into "Uploaded Tracks", folders and picked files into new
// saved playlists. Files go in by name (numbers by value), are probed a few at a time for their
// duration, and every file that does not land is named in the import report.
import { signal, type Signal } from "@preact/signals-core";
import { uniquePlaylistName } from "./playlist-names";
import type { Collections } from "./collections";
import { openFileEntry, takeDrop, type DirectoryEntryLike, type TakenDrop } from "./entries";
import {
  byFileName,
  hasAudioType,
  isAudioFile,
  isPickedPlaylistFile,
  keepAudio,
  megabytes,
  notImported,
  probeOne,
  PROBES_AT_ONCE,
  readFolder,
  STORE_RESERVE_BYTES,
  withoutLabel,
  type DropEventLike,
  type ImportServices,
  type Note,
  type Probed,
} from "./import-steps";
import type { ImportReport, Skipped } from "./import-report";
import { createLimiter, mapLimited } from "./limiter";
import type { SavedPlaylistOperations } from "./saved-playlists";
import { makeImportedTrack, UPLOADED_TRACK_LABEL, type Playlist, type Track } from "./track";

export interface ImporterOptions {
  collections: Collections;
  report: ImportReport;
  playlists: Pick<SavedPlaylistOperations, "appendTracksToPlaylist">;
  /** What every import uses unless a call names its own. */
  services: ImportServices;
}

/** Every gesture's import; each takes the services to use, the library's own when absent. */
export interface Importer {
  /** Why the last playlist import was refused before it began; null when none was. */
  readonly refusal: Signal<string | null>;
  /** Appends one track per probed file to "Uploaded Tracks", in file-name order. */
  importLooseFiles(files: readonly File[], services?: ImportServices): Promise<void>;
  /**
   * Appends a playlist named after the folder with its probed tracks in file-name order. `label`
   * is the tracks' provenance label; null leaves them without label and duration text.
   */
  importFolderAsPlaylist(
    folderName: string,
    files: readonly File[],
    label: string | null,
    services?: ImportServices,
  ): Promise<Playlist | null>;
  /** Appends a playlist "Playlist N" (N fixed now) holding the probed files in file-name order. */
  importFilesAsPlaylist(
    files: readonly File[],
    services?: ImportServices,
  ): Promise<Playlist | null>;
  importPlayerDrop(drop: TakenDrop, services?: ImportServices): Promise<void>;
  importPlaylistsDrop(drop: TakenDrop, services?: ImportServices): Promise<void>;
  importPickedLooseFiles(files: readonly File[], services?: ImportServices): Promise<void>;
  importPickedPlaylistFiles(
    files: readonly File[],
    services?: ImportServices,
  ): Promise<Playlist | null>;
  importFilesIntoPlaylist(
    playlistId: string,
    files: readonly File[],
    services?: ImportServices,
  ): Promise<Track[]>;
  handlePlayerZoneDrop(event: DropEventLike, services?: ImportServices): Promise<void>;
  handlePlaylistsZoneDrop(event: DropEventLike, services?: ImportServices): Promise<void>;
}

export function createImporter(options: ImporterOptions): Importer {
  const { collections, report, playlists } = options;
  const { importList, savedPlaylists } = collections;
  const defaults = options.services;
  const probeLimit = createLimiter(PROBES_AT_ONCE);
  const refusal = signal<string | null>(null, { name: "importRefusal" });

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
    refusal.value =
      `Not enough space on this device to keep "${name}": ` +
      `${megabytes(needed)} needed, ${megabytes(free)} free. Nothing was imported.`;
    return false;
  }

  /** Runs one gesture and reports what it left out once it has ended. */
  async function reporting<T>(run: (note: Note) => Promise<T>): Promise<T> {
    const skipped: Skipped[] = [];
    try {
      return await run((entry) => skipped.push(entry));
    } finally {
      report.reportSkipped(skipped);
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
    const progress = report.beginProgress(files.length);
    const settled: Array<Probed | null | undefined> = new Array(files.length);
    let released = 0;
    const release = () => {
      for (; released < files.length && settled[released] !== undefined; released++) {
        const probed = settled[released];
        if (probed) onLanded(probed);
      }
    };
    try {
      await mapLimited(files, services.limit ?? probeLimit, async (file, index) => {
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

  function importLooseFiles(
    files: readonly File[],
    services: ImportServices = defaults,
  ): Promise<void> {
    return reporting((note) => looseFiles(files, services, note));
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

  function importFolderAsPlaylist(
    folderName: string,
    files: readonly File[],
    label: string | null,
    services: ImportServices = defaults,
  ): Promise<Playlist | null> {
    return reporting((note) => folderPlaylist(folderName, files, label, services, note));
  }

  async function filesPlaylist(
    files: readonly File[],
    services: ImportServices,
    note: Note,
  ): Promise<Playlist | null> {
    const name = uniquePlaylistName(
      `Playlist ${savedPlaylists.value.length + 1}`,
      savedPlaylists.value.map((playlist) => playlist.name),
    );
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

  function importFilesAsPlaylist(
    files: readonly File[],
    services: ImportServices = defaults,
  ): Promise<Playlist | null> {
    return reporting((note) => filesPlaylist(files, services, note));
  }

  /**
   * The player screen's zone: loose audio files go to "Uploaded Tracks" (not waited for), then each
   * folder becomes a playlist labelled with its name, one after another in drop order. An entry that
   * cannot be read ends the drop: what was appended stays, and the rest is named as not imported.
   */
  function importPlayerDrop(drop: TakenDrop, services: ImportServices = defaults): Promise<void> {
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
  function importPlaylistsDrop(
    drop: TakenDrop,
    services: ImportServices = defaults,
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
  function importPickedLooseFiles(
    files: readonly File[],
    services: ImportServices = defaults,
  ): Promise<void> {
    return reporting((note) => looseFiles(keepAudio(files, hasAudioType, note), services, note));
  }

  /** The Playlists screen's picker: one numbered playlist; a pick that keeps no file adds none. */
  function importPickedPlaylistFiles(
    files: readonly File[],
    services: ImportServices = defaults,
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
  function importFilesIntoPlaylist(
    playlistId: string,
    files: readonly File[],
    services: ImportServices = defaults,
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
      const added = playlists.appendTracksToPlaylist(playlistId, tracks);
      for (const [at, track] of tracks.entries()) {
        if (added.includes(track)) continue;
        services.revokeUrl(track.url);
        note({ name: probed[at]!.file.name, reason: "not imported" });
      }
      return added;
    });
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
    const drop = takeDrop(event.dataTransfer);
    return drop ? importDrop(drop) : Promise.resolve();
  }

  function handlePlayerZoneDrop(
    event: DropEventLike,
    services: ImportServices = defaults,
  ): Promise<void> {
    return handleZoneDrop(event, (drop) => importPlayerDrop(drop, services));
  }

  function handlePlaylistsZoneDrop(
    event: DropEventLike,
    services: ImportServices = defaults,
  ): Promise<void> {
    return handleZoneDrop(event, (drop) => importPlaylistsDrop(drop, services));
  }

  return {
    refusal,
    importLooseFiles,
    importFolderAsPlaylist,
    importFilesAsPlaylist,
    importPlayerDrop,
    importPlaylistsDrop,
    importPickedLooseFiles,
    importPickedPlaylistFiles,
    importFilesIntoPlaylist,
    handlePlayerZoneDrop,
    handlePlaylistsZoneDrop,
  };
}
