// A routine edited in its sheet is the same music wherever the player holds it: the queue, every
// saved playlist and the uploads take the new settings for the track with that id, each entry
// keeping its own audio. A coach trims a gymnast's music once, not once per list.
import { swapTrackInCollections, type Collections } from "./collections";
import type { QueueStore } from "./queue-store";
import { routineFields, type RoutineFields } from "./routine";
import { withoutEntry } from "./entry-fields";
import { withoutRules } from "./rule-fields";
import type { SessionHold } from "./session-hold";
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
  library: Collections & {
    queue: Pick<QueueStore, "queue" | "replaceTrack">;
    session: SessionHold;
  },
  trackId: string,
  fields: RoutineFields,
): void {
  const { queue: store, session } = library;
  const current = session.current.peek();
  const held =
    store.queue.value.find((entry) => entry.id === trackId) ??
    (current?.id === trackId ? current : null);
  if (held) {
    const edited = withRoutine(held, fields);
    store.replaceTrack(edited);
    session.edited(edited);
  }
  swapTrackInCollections(library, trackId, (entry) => withRoutine(entry, fields));
}
