// Operations on the saved playlists: make, rename, reorder, add to, take from, copy, delete.
// Lists are replaced, never edited in place; a playlist holds the very Track values it was given,
// so a track shared with the queue or another playlist keeps one stored copy of its audio.
import type { Collections } from "./collections";
import { moveEntry, stepEntry, type DropSide } from "./list-moves";
import type { QueueStore } from "./queue-store";
import { ruleFields, sameRules, withoutRules, type RuleFields } from "./rule-fields";
import type { Playlist, Track } from "./track";

export type NewId = () => string;
const randomId: NewId = () => crypto.randomUUID();

export const BLANK_NAME_MESSAGE = "A playlist needs a name.";

/** Why a typed playlist name cannot be used, or null when it can (after trimming). */
export function playlistNameProblem(name: string): string | null {
  return name.trim().length === 0 ? BLANK_NAME_MESSAGE : null;
}

/** Puts a playlist into the queue without touching hidden, played or session state. */
export function loadPlaylist(store: Pick<QueueStore, "setQueue">, playlist: Playlist): void {
  store.setQueue(playlist.tracks, playlist.name);
}

export interface SavedPlaylistOperations {
  /** Appends an empty playlist with the trimmed name; a blank name changes nothing. */
  createPlaylist(name: string, newId?: NewId): Playlist | null;
  /** "Save as Playlist": the queue's visible tracks, in their order, as a new saved playlist. */
  saveQueueAsPlaylist(name: string, visibleQueue: readonly Track[], newId?: NewId): Playlist | null;
  /** A copy named "{name} copy" at the end of the list, sharing the same tracks and their audio. */
  duplicatePlaylist(playlistId: string, newId?: NewId): Playlist | null;
  /** The trimmed name; a blank name, or the name it already has, changes nothing. */
  renamePlaylist(playlistId: string, name: string): boolean;
  /** The meet rule for the playlist's routines that name none; empty fields for none. */
  setPlaylistRules(playlistId: string, rules: RuleFields): boolean;
  /** A track of the playlist dropped on another of its rows, as the queue's rows are reordered. */
  moveTrackInPlaylist(playlistId: string, from: number, row: number, side: DropSide): boolean;
  /** One place up (-1) or down (+1); nothing at either end. */
  stepTrackInPlaylist(playlistId: string, from: number, step: -1 | 1): boolean;
  /** Takes the track out of this playlist only. */
  removeTrackFromPlaylist(playlistId: string, trackId: string): boolean;
  /** Appends the tracks the playlist does not hold yet; the tracks that were appended. */
  appendTracksToPlaylist(playlistId: string, tracks: readonly Track[]): Track[];
  /** Moves an uploaded track, the same Track, onto the end of a saved playlist. */
  addTrackToPlaylist(trackId: string, playlistId: string): boolean;
  deletePlaylist(playlistId: string): void;
  clearAllPlaylists(): void;
  /** Replaces the saved playlist with the same id at its place, or appends it. */
  upsertPlaylist(playlist: Playlist): void;
}

/** The operations on one library's saved playlists (and, for a moved upload, its uploads). */
export function createSavedPlaylistOperations(collections: Collections): SavedPlaylistOperations {
  const { importList, savedPlaylists } = collections;

  /** Appends a playlist with the trimmed name and these tracks; a blank name changes nothing. */
  function appendPlaylist(name: string, tracks: readonly Track[], newId: NewId): Playlist | null {
    if (playlistNameProblem(name)) return null;
    // An id occurs at most once in a list.
    const unique = tracks.filter((track, at) => tracks.findIndex((t) => t.id === track.id) === at);
    const playlist: Playlist = { id: newId(), name: name.trim(), tracks: unique };
    savedPlaylists.value = [...savedPlaylists.value, playlist];
    return playlist;
  }

  function createPlaylist(name: string, newId: NewId = randomId): Playlist | null {
    return appendPlaylist(name, [], newId);
  }

  function saveQueueAsPlaylist(
    name: string,
    visibleQueue: readonly Track[],
    newId: NewId = randomId,
  ): Playlist | null {
    return appendPlaylist(name, visibleQueue, newId);
  }

  function duplicatePlaylist(playlistId: string, newId: NewId = randomId): Playlist | null {
    const source = savedPlaylists.value.find((playlist) => playlist.id === playlistId);
    return source ? appendPlaylist(`${source.name} copy`, source.tracks, newId) : null;
  }

  /** Replaces one playlist by `edit` of it; false (no change) when the id is unknown or nothing moved. */
  function editPlaylist(
    playlistId: string,
    edit: (playlist: Playlist) => Playlist | null,
  ): boolean {
    const list = savedPlaylists.value;
    const index = list.findIndex((playlist) => playlist.id === playlistId);
    if (index < 0) return false;
    const updated = edit(list[index]!);
    if (!updated) return false;
    savedPlaylists.value = list.map((playlist, at) => (at === index ? updated : playlist));
    return true;
  }

  function renamePlaylist(playlistId: string, name: string): boolean {
    if (playlistNameProblem(name)) return false;
    const trimmed = name.trim();
    return editPlaylist(playlistId, (playlist) =>
      playlist.name === trimmed ? null : { ...playlist, name: trimmed },
    );
  }

  function setPlaylistRules(playlistId: string, rules: RuleFields): boolean {
    const clean = ruleFields(rules);
    return editPlaylist(playlistId, (playlist) =>
      sameRules(ruleFields(playlist), clean) ? null : { ...withoutRules(playlist), ...clean },
    );
  }

  function moveTrackInPlaylist(
    playlistId: string,
    from: number,
    row: number,
    side: DropSide,
  ): boolean {
    return editPlaylist(playlistId, (playlist) => {
      const moved = moveEntry(playlist.tracks, from, row, side);
      return moved && moved.to !== from ? { ...playlist, tracks: moved.list } : null;
    });
  }

  function stepTrackInPlaylist(playlistId: string, from: number, step: -1 | 1): boolean {
    return editPlaylist(playlistId, (playlist) => {
      const moved = stepEntry(playlist.tracks, from, step);
      return moved && moved.to !== from ? { ...playlist, tracks: moved.list } : null;
    });
  }

  /**
   * Takes the track out of this playlist only. Its stored audio goes once no list holds the track
   * (the local database decides that when the change is written).
   */
  function removeTrackFromPlaylist(playlistId: string, trackId: string): boolean {
    return editPlaylist(playlistId, (playlist) => {
      const tracks = playlist.tracks.filter((track) => track.id !== trackId);
      return tracks.length === playlist.tracks.length ? null : { ...playlist, tracks };
    });
  }

  /**
   * Appends the tracks the playlist does not hold yet, reading the list at this moment; the tracks
   * that were appended (none when the playlist is gone).
   */
  function appendTracksToPlaylist(playlistId: string, tracks: readonly Track[]): Track[] {
    let added: Track[] = [];
    editPlaylist(playlistId, (playlist) => {
      const held = new Set(playlist.tracks.map((track) => track.id));
      added = tracks.filter((track) => !held.has(track.id) && held.add(track.id));
      return added.length === 0 ? null : { ...playlist, tracks: [...playlist.tracks, ...added] };
    });
    return added;
  }

  function addTrackToPlaylist(trackId: string, playlistId: string): boolean {
    const track = importList.value.find((candidate) => candidate.id === trackId);
    const target = savedPlaylists.value.find((playlist) => playlist.id === playlistId);
    if (!track || !target) return false;
    // An id occurs at most once in a list: a track already there is not added a second time.
    const tracks = target.tracks.some((existing) => existing.id === trackId)
      ? target.tracks
      : [...target.tracks, track];
    const updated: Playlist = { ...target, tracks };
    importList.value = importList.value.filter((candidate) => candidate.id !== trackId);
    savedPlaylists.value = savedPlaylists.value.map((playlist) =>
      playlist.id === playlistId ? updated : playlist,
    );
    return true;
  }

  function deletePlaylist(playlistId: string): void {
    savedPlaylists.value = savedPlaylists.value.filter((playlist) => playlist.id !== playlistId);
  }

  function clearAllPlaylists(): void {
    savedPlaylists.value = [];
  }

  function upsertPlaylist(playlist: Playlist): void {
    const list = savedPlaylists.value;
    const index = list.findIndex((existing) => existing.id === playlist.id);
    savedPlaylists.value =
      index < 0
        ? [...list, playlist]
        : list.map((existing, at) => (at === index ? playlist : existing));
  }

  return {
    createPlaylist,
    saveQueueAsPlaylist,
    duplicatePlaylist,
    renamePlaylist,
    setPlaylistRules,
    moveTrackInPlaylist,
    stepTrackInPlaylist,
    removeTrackFromPlaylist,
    appendTracksToPlaylist,
    addTrackToPlaylist,
    deletePlaylist,
    clearAllPlaylists,
    upsertPlaylist,
  };
}
