// A track's length as the player heard it. The probe reads a file's header, which a damaged file
// may overstate; once a play has run to its end, the length it really had replaces the probe's.
import { swapTrackInCollections, type Collections } from "./collections";
import type { QueueStore } from "./queue-store";
import type { SessionHold } from "./session-hold";
import { formatDuration, type Track } from "./track";

/** The track with `seconds` as its length, or null when its length is within a second of it. */
export function withMeasuredDuration(track: Track, seconds: number): Track | null {
  if (!Number.isFinite(seconds) || seconds <= 0) return null;
  if (Math.abs(seconds - track.durationSeconds) < 1) return null;
  const whole = Math.round(seconds);
  return { ...track, durationSeconds: whole, duration: formatDuration(whole) };
}

/** Puts the corrected track everywhere the player holds it: the queue, the playlists, uploads. */
export function correctDuration(
  library: Collections & {
    queue: Pick<QueueStore, "replaceTrack">;
    session: Pick<SessionHold, "edited">;
  },
  track: Track,
  seconds: number,
): void {
  const corrected = withMeasuredDuration(track, seconds);
  if (!corrected) return;
  library.queue.replaceTrack(corrected);
  library.session.edited(corrected);
  swapTrackInCollections(library, corrected.id, () => corrected);
}
