// What a file's own structure says about its length.

export type LengthVerdict =
  /** The file says how long it is, and the file itself agrees. */
  | { kind: "exact"; seconds: number }
  /** A known format whose header and contents disagree (cut, damaged): decoding tells. */
  | { kind: "doubtful" }
  /** A format without a cheap exact answer: the audio element's length stands. */
  | { kind: "unknown" };

export const exact = (seconds: number): LengthVerdict =>
  Number.isFinite(seconds) && seconds >= 0 ? { kind: "exact", seconds } : { kind: "doubtful" };
export const DOUBTFUL: LengthVerdict = { kind: "doubtful" };
export const UNKNOWN: LengthVerdict = { kind: "unknown" };
