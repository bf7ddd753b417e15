// A track's length as the player heard it. The probe reads a file's header, which a damaged file
// may overstate; once a play has run to its end, the length it really had replaces the probe's.
import { importList, savedPlaylists } from "./collections";
import type { QueueStore } from "./queue-store";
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
  store: Pick<QueueStore, "replaceTrack">,
  track: Track,
  seconds: number,
): void {
  const corrected = withMeasuredDuration(track, seconds);
  if (!corrected) return;
  const swap = (entry: Track) => (entry.id === corrected.id ? corrected : entry);
  store.replaceTrack(corrected);
  if (savedPlaylists.value.some((list) => list.tracks.some((entry) => entry.id === track.id))) {
    savedPlaylists.value = savedPlaylists.value.map((list) =>
      list.tracks.some((entry) => entry.id === track.id)
        ? { ...list, tracks: list.tracks.map(swap) }
        : list,
    );
  }
  if (importList.value.some((entry) => entry.id === track.id)) {
    importList.value = importList.value.map(swap);
  }
}
