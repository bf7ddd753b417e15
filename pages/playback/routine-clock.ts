// The routine's own clock: seconds heard since its start point, its trimmed length at its tempo,
// and what is left of it. The element's figures are the file's; the coach hears the routine.
import { routineLength, routinePlayed, type RoutineFields } from "../library/routine";

export interface RoutineClock {
  elapsed: number;
  /** 0 while the length is unknown. */
  length: number;
  left: number;
}

type Routine = RoutineFields & { durationSeconds: number };

/**
 * The clock of `track` with its file at `position`; `fileSeconds` is the length the element
 * reports (the stored length stands in until it does).
 */
export function routineClock(
  track: Routine | null,
  position: number,
  fileSeconds: number,
): RoutineClock {
  if (!track) return { elapsed: 0, length: 0, left: 0 };
  const measured = Number.isFinite(fileSeconds) && fileSeconds > 0;
  const length = routineLength(measured ? { ...track, durationSeconds: fileSeconds } : track);
  const heard = routinePlayed(track, position);
  const elapsed = length > 0 ? Math.min(heard, length) : heard;
  return { elapsed, length, left: Math.max(0, length - elapsed) };
}
