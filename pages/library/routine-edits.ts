// A routine edited in its sheet is the same music wherever the player holds it: the queue, every
// saved playlist and the uploads take the new settings for the track with that id, each entry
// keeping its own audio. A coach trims a gymnast's music once, not once per list.
import { importList, savedPlaylists } from "./collections";
import type { QueueStore } from "./queue-store";
import { routineFields, type RoutineFields } from "./routine";
import type { Track } from "./track";

/** `entry` with exactly the routine settings `fields` holds. */
export function withRoutine(entry: Track, fields: RoutineFields): Track {
  const {
    startSeconds: _start,
    endSeconds: _end,
    fadeOutSeconds: _fade,
    tempoPercent: _tempo,
    gainOffsetDb: _gain,
    ...rest
  } = entry;
  return { ...rest, ...routineFields(fields) };
}

export function saveRoutine(
  store: Pick<QueueStore, "queue" | "currentTrack" | "replaceTrack">,
  trackId: string,
  fields: RoutineFields,
): void {
  const swap = (entry: Track) => (entry.id === trackId ? withRoutine(entry, fields) : entry);
  const held =
    store.queue.value.find((entry) => entry.id === trackId) ??
    (store.currentTrack.value?.id === trackId ? store.currentTrack.value : null);
  if (held) store.replaceTrack(withRoutine(held, fields));
  if (savedPlaylists.value.some((list) => list.tracks.some((entry) => entry.id === trackId))) {
    savedPlaylists.value = savedPlaylists.value.map((list) =>
      list.tracks.some((entry) => entry.id === trackId)
        ? { ...list, tracks: list.tracks.map(swap) }
        : list,
    );
  }
  if (importList.value.some((entry) => entry.id === trackId)) {
    importList.value = importList.value.map(swap);
  }
}
