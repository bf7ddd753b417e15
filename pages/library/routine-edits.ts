// A routine edited in its sheet is the same music wherever the player holds it: the queue, every
// saved playlist and the uploads take the new settings for the track with that id, each entry
// keeping its own audio. A coach trims a gymnast's music once, not once per list.
import { swapTrackInCollections, type Collections } from "./collections";
import type { QueueStore } from "./queue-store";
import { routineFields, type RoutineFields } from "./routine";
import { withoutEntry } from "./entry-fields";
import { withoutRules } from "./rule-fields";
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
  } = withoutEntry(withoutRules(entry));
  return { ...rest, ...routineFields(fields) };
}

export function saveRoutine(
  library: Collections & { queue: Pick<QueueStore, "queue" | "currentTrack" | "replaceTrack"> },
  trackId: string,
  fields: RoutineFields,
): void {
  const store = library.queue;
  const held =
    store.queue.value.find((entry) => entry.id === trackId) ??
    (store.currentTrack.value?.id === trackId ? store.currentTrack.value : null);
  if (held) store.replaceTrack(withRoutine(held, fields));
  swapTrackInCollections(library, trackId, (entry) => withRoutine(entry, fields));
}
