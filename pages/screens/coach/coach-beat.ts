// The Coach View's signs seen without reading: a flash of the whole view on each of the gap's
// three beeps (a gym is too loud to be sure of hearing them), and a mark over the routine's last
// seconds, so the coach sees the music is about to stop.

/** From this many seconds left, a playing routine is marked as ending. */
export const ENDING_SECONDS = 10;

export interface BeatInput {
  countdownActive: boolean;
  /** The last of 3, 2, 1 the countdown showed (with its beep); -1 before them. */
  lastBeep: number;
  flashOn: boolean;
}

/** The beat to flash for (3, 2 or 1), or null. */
export function beatFlash({ countdownActive, lastBeep, flashOn }: BeatInput): number | null {
  return flashOn && countdownActive && lastBeep >= 1 && lastBeep <= 3 ? lastBeep : null;
}

export interface EndingInput {
  isPlaying: boolean;
  countdownActive: boolean;
  /** The routine's length and what is left of it, in seconds; a length of 0 is unknown. */
  length: number;
  left: number;
}

export function routineEnding({ isPlaying, countdownActive, length, left }: EndingInput): boolean {
  return isPlaying && !countdownActive && length > 0 && left > 0 && left <= ENDING_SECONDS;
}
