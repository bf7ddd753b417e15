// Operations on the saved playlists. A playlist's tracks are fixed when it is made, except that an
// uploaded track can be moved onto its end; lists are replaced, never edited in place.
import { importList, savedPlaylists } from "./collections";
import type { QueueStore } from "./queue-store";
import type { Playlist } from "./track";

/** Appends an empty playlist with the trimmed name; a blank name changes nothing. */
export function createPlaylist(
  name: string,
  newId: () => string = () => crypto.randomUUID(),
): Playlist | null {
  const trimmed = name.trim();
  if (trimmed.length === 0) return null;
  const playlist: Playlist = { id: newId(), name: trimmed, tracks: [] };
  savedPlaylists.value = [...savedPlaylists.value, playlist];
  return playlist;
}

/** Moves an uploaded track, the same Track, onto the end of a saved playlist. */
export function addTrackToPlaylist(trackId: string, playlistId: string): boolean {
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

/** Puts a playlist into the queue without touching hidden, played or session state. */
export function loadPlaylist(store: Pick<QueueStore, "setQueue">, playlist: Playlist): void {
  store.setQueue(playlist.tracks, playlist.name);
}

export function deletePlaylist(playlistId: string): void {
  savedPlaylists.value = savedPlaylists.value.filter((playlist) => playlist.id !== playlistId);
}

export function clearAllPlaylists(): void {
  savedPlaylists.value = [];
}

/** Replaces the saved playlist with the same id at its place, or appends it. */
export function upsertPlaylist(playlist: Playlist): void {
  const list = savedPlaylists.value;
  const index = list.findIndex((existing) => existing.id === playlist.id);
  savedPlaylists.value =
    index < 0
      ? [...list, playlist]
      : list.map((existing, at) => (at === index ? playlist : existing));
}
