// Once a track's audio is stored, the track plays from the stored copy, so the original file (a
// USB stick, a folder moved away) no longer matters. The swap replaces the Track value in every
// list by one new Track with the stored copy and its own object URL, made once per track id, so a
// track standing in the queue and in a playlist is still one Track.
import { playUrlOf } from "./timer-fields";
import type { Playlist, Track } from "./track";

export interface StoredAudioSwap {
  /** The list with each track whose audio is stored played from the copy; the same list if none. */
  tracks(list: readonly Track[], keep?: ReadonlySet<string>): readonly Track[];
  /** The same for every playlist's tracks; the same list when nothing changed. */
  playlists(lists: readonly Playlist[], keep?: ReadonlySet<string>): readonly Playlist[];
}

/**
 * `stored` reads the stored copies by track id. Ids in `keep` stay as they are for now (the
 * track loaded in the player: its URL must not go away under the playing audio).
 */
export function createStoredAudioSwap(
  stored: () => ReadonlyMap<string, File>,
  makeUrl: (file: File) => string = (file) => URL.createObjectURL(file),
): StoredAudioSwap {
  const swapped = new Map<string, Track>();

  function swap(track: Track, copies: ReadonlyMap<string, File>, keep?: ReadonlySet<string>) {
    const copy = copies.get(track.id);
    if (!copy || track.file === copy || keep?.has(track.id)) return track;
    let next = swapped.get(track.id);
    if (!next || next.file !== copy) {
      next = { ...track, file: copy, url: playUrlOf({ ...track, file: copy }, makeUrl) };
      swapped.set(track.id, next);
    }
    return next;
  }

  function tracks(list: readonly Track[], keep?: ReadonlySet<string>): readonly Track[] {
    const copies = stored();
    let changed = false;
    const next = list.map((track) => {
      const result = swap(track, copies, keep);
      if (result !== track) changed = true;
      return result;
    });
    return changed ? next : list;
  }

  return {
    tracks,
    playlists(lists, keep) {
      let changed = false;
      const next = lists.map((playlist) => {
        const list = tracks(playlist.tracks, keep);
        if (list === playlist.tracks) return playlist;
        changed = true;
        return { ...playlist, tracks: [...list] };
      });
      return changed ? next : lists;
    },
  };
}
