// The queue column's rows: the active tracks in queue order with their number, look and status.
import { routineLength } from "../../library/routine";
import { formatDuration, type Track } from "../../library/track";
import { rowNumberColour } from "../compact/up-next";
import { gapStatus, type GapInput } from "../now-playing/now-playing-text";

export const PLAYED_NUMBER_COLOUR = "#64748b";

export interface QueueRow {
  track: Track;
  /** Position in the active list: the number shown and its colour. */
  position: number;
  /** Position in the full queue: what reordering and the status rules use. */
  queuePosition: number;
  current: boolean;
  played: boolean;
  numberColour: string;
  /** The state of the row's track; empty when nothing is to say (the length has its own box). */
  status: string;
  /** How long the routine plays: trimmed and at its tempo. Shown once, in the duration box. */
  length: string;
}

export interface QueueRowsInput extends GapInput {
  queue: readonly Track[];
  hidden: ReadonlySet<string>;
  current: Track | null;
  currentIndex: number;
  played: ReadonlySet<string>;
  isPlaying: boolean;
  currentRound: number;
  rounds: number;
}

function statusLine(
  input: QueueRowsInput,
  row: Omit<QueueRow, "status" | "numberColour" | "length">,
) {
  if (row.current && input.isPlaying) return "Now Playing";
  if (row.current && input.countdownActive) return gapStatus(input);
  if (row.played) return "Finished";
  if (row.queuePosition < input.currentIndex) {
    // Tracks behind the current one come round again while rounds remain.
    return input.currentRound < input.rounds
      ? `Round ${input.currentRound} of ${input.rounds}`
      : "Finished";
  }
  return "";
}

export function queueRows(input: QueueRowsInput): QueueRow[] {
  const rows: QueueRow[] = [];
  input.queue.forEach((track, queuePosition) => {
    if (input.hidden.has(track.id)) return;
    const base = {
      track,
      position: rows.length,
      queuePosition,
      current: input.current?.id === track.id,
      played: input.played.has(track.id),
    };
    rows.push({
      ...base,
      numberColour: base.played ? PLAYED_NUMBER_COLOUR : rowNumberColour(base.position),
      status: statusLine(input, base),
      length: formatDuration(routineLength(track)),
    });
  });
  return rows;
}
