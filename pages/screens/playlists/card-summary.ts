// What a playlist card says about its tracks.
import { formatDuration, type Track } from "../../library/track";

export interface CardSummary {
  count: string;
  total: string;
  preview: Array<{ number: string; title: string; duration: string; track: Track }>;
  /** Tracks beyond the first two; 0 when none. */
  more: number;
}

export function cardSummary(tracks: readonly Track[]): CardSummary {
  const total = tracks.reduce(
    (sum, track) => sum + (Number.isFinite(track.durationSeconds) ? track.durationSeconds : 0),
    0,
  );
  return {
    count: tracks.length === 1 ? "1 track" : `${tracks.length} tracks`,
    total: formatDuration(total),
    preview: tracks.slice(0, 2).map((track, i) => ({
      number: `${i + 1}.`,
      title: track.title,
      duration: formatDuration(track.durationSeconds),
      track,
    })),
    more: Math.max(0, tracks.length - 2),
  };
}
