// Deleting a saved playlist and taking a routine out of one, each with "Undo": what was taken goes
// back to the place it had, with the same Track values (routine settings, audio and URL).
import type { Collections } from "./collections";
import type { Playlist, Track } from "./track";
import type { UndoWindow } from "./undo-window";

type Parts = Pick<Collections, "savedPlaylists"> & { undo: UndoWindow };

const insertAt = <T>(list: readonly T[], at: number, item: T): T[] => {
  const place = Math.min(at, list.length);
  return [...list.slice(0, place), item, ...list.slice(place)];
};

/** The list with `playlist` back at `at`, unless a playlist with its id is there again. */
export function withPlaylistBack(
  list: readonly Playlist[],
  playlist: Playlist,
  at: number,
): readonly Playlist[] {
  return list.some((entry) => entry.id === playlist.id) ? list : insertAt(list, at, playlist);
}

/** The list with `track` back at `at` in the playlist with this id, unless it is there already. */
export function withTrackBack(
  list: readonly Playlist[],
  playlistId: string,
  track: Track,
  at: number,
): readonly Playlist[] {
  const owner = list.find((entry) => entry.id === playlistId);
  if (!owner || owner.tracks.some((entry) => entry.id === track.id)) return list;
  return list.map((entry) =>
    entry === owner ? { ...entry, tracks: insertAt(entry.tracks, at, track) } : entry,
  );
}

const trackIds = (playlist: Playlist | undefined) =>
  playlist ? playlist.tracks.map((track) => track.id).join("\n") : null;

/** Deletes the playlist with "Undo"; false when there is no such playlist. */
export function deletePlaylistWithUndo(parts: Parts, playlistId: string): boolean {
  const { savedPlaylists, undo } = parts;
  const list = savedPlaylists.value;
  const at = list.findIndex((entry) => entry.id === playlistId);
  if (at < 0) return false;
  const playlist = list[at]!;
  const back = (live: readonly Playlist[]) => withPlaylistBack(live, playlist, at);
  undo.change(
    {
      text: `Deleted "${playlist.name}"`,
      tracks: playlist.tracks,
      restore: () => (savedPlaylists.value = back(savedPlaylists.value)),
      // A playlist of the same id brought in again (a cloud download) ends the offer.
      stands: () => !savedPlaylists.value.some((entry) => entry.id === playlistId),
      keepPlaylists: back,
    },
    () => (savedPlaylists.value = list.filter((entry) => entry.id !== playlistId)),
  );
  return true;
}

/** Takes the track out of the playlist with "Undo"; false when it is not there. */
export function removeTrackWithUndo(parts: Parts, playlistId: string, trackId: string): boolean {
  const { savedPlaylists, undo } = parts;
  const owner = savedPlaylists.value.find((entry) => entry.id === playlistId);
  const at = owner?.tracks.findIndex((track) => track.id === trackId) ?? -1;
  if (!owner || at < 0) return false;
  const track = owner.tracks[at]!;
  const back = (live: readonly Playlist[]) => withTrackBack(live, playlistId, track, at);
  const after = owner.tracks.filter((entry) => entry.id !== trackId);
  const afterIds = trackIds({ ...owner, tracks: after });
  undo.change(
    {
      text: `Removed "${track.title}" from "${owner.name}"`,
      tracks: [track],
      restore: () => (savedPlaylists.value = back(savedPlaylists.value)),
      // Any later edit of the playlist makes the removal final: its order is the coach's now.
      stands: () =>
        trackIds(savedPlaylists.value.find((entry) => entry.id === playlistId)) === afterIds,
      keepPlaylists: back,
    },
    () =>
      (savedPlaylists.value = savedPlaylists.value.map((entry) =>
        entry.id === playlistId ? { ...entry, tracks: after } : entry,
      )),
  );
  return true;
}
