// The compact "Up Next" rows: the active tracks rotated to start at the current one.
import { routineLength } from "../../library/routine";
import { formatDuration, type Track } from "../../library/track";
import { gapStatus, type GapInput } from "../now-playing/now-playing-text";

export interface UpNextRow {
  track: Track;
  /** Position in the active list, for the number and its colour. */
  position: number;
  current: boolean;
  played: boolean;
  /** The state of the row's track; empty when nothing is to say (the length has its own box). */
  status: string;
  /** How long the routine plays: trimmed and at its tempo. */
  length: string;
}

export interface UpNextInput extends GapInput {
  active: readonly Track[];
  current: Track | null;
  played: ReadonlySet<string>;
  isPlaying: boolean;
}

export function upNextRows(input: UpNextInput): UpNextRow[] {
  const { active, current } = input;
  const start = current
    ? Math.max(
        0,
        active.findIndex((t) => t.id === current.id),
      )
    : 0;
  const order = [...active.slice(start), ...active.slice(0, start)];
  return order.map((track) => {
    const position = active.indexOf(track);
    const isCurrent = current?.id === track.id;
    const played = input.played.has(track.id);
    let status = "";
    if (isCurrent && input.isPlaying) status = "Now Playing";
    else if (isCurrent && input.countdownActive) status = gapStatus(input);
    else if (played) status = "Finished";
    const length = formatDuration(routineLength(track));
    return { track, position, current: isCurrent, played, status, length };
  });
}

export const ROW_NUMBER_COLOURS = [
  "#ff8a00",
  "#3080ff",
  "#c07eff",
  "#ff4fa3",
  "#00d2ef",
  "#05df72",
];

export function rowNumberColour(position: number): string {
  return ROW_NUMBER_COLOURS[position % ROW_NUMBER_COLOURS.length]!;
}
