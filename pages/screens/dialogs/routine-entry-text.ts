// What the coach types into the routine sheet's fields, read strictly: a value only when the
// whole text is a plain number (or, for Start and End, a time like 1:05) inside the field's range;
// otherwise a short line saying what the field accepts, and the setting keeps its last good value.
// Framework-free.
import {
  MAX_FADE_SECONDS,
  MAX_GAIN_DB,
  MIN_GAIN_DB,
  MIN_ROUTINE_SECONDS,
  TEMPO_LIMIT_PERCENT,
  type RoutineSettings,
} from "../../library/routine";

export type RoutineEntryField = keyof RoutineSettings;

export interface EntryContext {
  /** The settings as they stand: the last good value of every field. */
  settings: RoutineSettings;
  /** The track's length in seconds; 0 when it is not known. */
  lengthSeconds: number;
}

export type EntryReading = { value: number } | { problem: string };

/** Tenths of a second as m:ss.t, for the start and end points. */
export function pointText(seconds: number): string {
  const tenths = Math.round(Math.max(0, seconds) * 10);
  const minutes = Math.floor(tenths / 600);
  const rest = (tenths % 600) / 10;
  return `${minutes}:${rest.toFixed(1).padStart(4, "0")}`;
}

/**
 * A start or end point as the coach types it: m:ss, with tenths only when there are any
 * ("1:05", "0:12.5"). Reads back through `readRoutineEntry` as the same point.
 */
export function timeText(seconds: number): string {
  const tenths = Math.round(Math.max(0, seconds) * 10);
  const minutes = Math.floor(tenths / 600);
  const rest = tenths % 600;
  const whole = String(Math.floor(rest / 10)).padStart(2, "0");
  return rest % 10 === 0 ? `${minutes}:${whole}` : `${minutes}:${whole}.${rest % 10}`;
}

// Digits with one decimal point or comma, and a sign; no exponent, so "1e999" is no number.
const PLAIN_NUMBER = /^[+\-\u2212]?(?:\d+(?:[.,]\d*)?|[.,]\d+)$/;
const MINUTES_SECONDS = /^(\d+):([0-5]\d(?:[.,]\d*)?)$/;

function plainNumber(text: string): number | null {
  if (!PLAIN_NUMBER.test(text)) return null;
  const value = Number(text.replace(",", ".").replace("\u2212", "-"));
  // Negative zero is plain zero to a coach; digits past any range read as too large.
  return Number.isFinite(value) ? value + 0 : null;
}

function time(text: string): number | null {
  const parts = MINUTES_SECONDS.exec(text);
  if (!parts) return plainNumber(text);
  return Number(parts[1]) * 60 + Number(parts[2]!.replace(",", "."));
}

/** A length typed as m:ss or plain seconds ("1:30", "90"); null for anything else. */
export function readTimeText(text: string): number | null {
  const value = time(text.trim());
  return value === null || value < 0 ? null : value;
}

const tenths = (value: number) => Math.round(value * 10) / 10 + 0;
const halves = (value: number) => Math.round(value * 2) / 2 + 0;
const whole = (value: number) => Math.round(value) + 0;
/** Whole tenths apart: the order of start and end compared as the sheet shows them. */
const tenthsApart = (from: number, to: number) => Math.round(to * 10) - Math.round(from * 10);

/** The latest time a field may hold: the track's end as the field shows it, or none unknown. */
function lastPoint(lengthSeconds: number): number {
  return lengthSeconds > 0 ? Math.ceil(lengthSeconds * 10 - 1e-6) / 10 : Infinity;
}

const TIME_EXAMPLE = "like 1:05 or 65";

function readStart(text: string, { settings, lengthSeconds }: EntryContext): EntryReading {
  const value = time(text);
  if (value === null || value < 0 || value > lastPoint(lengthSeconds)) {
    return { problem: `Start: a time within the track, ${TIME_EXAMPLE}` };
  }
  const end = settings.endSeconds ?? (lengthSeconds > 0 ? lengthSeconds : Infinity);
  if (tenthsApart(value, end) < MIN_ROUTINE_SECONDS * 10) {
    return { problem: `Start: at least ${MIN_ROUTINE_SECONDS} s before End (${pointText(end)})` };
  }
  return { value: tenths(value) };
}

function readEnd(text: string, { settings, lengthSeconds }: EntryContext): EntryReading {
  const value = time(text);
  const last = lastPoint(lengthSeconds);
  if (value === null || value < 0 || value > last) {
    const upTo = last === Infinity ? TIME_EXAMPLE : `up to ${pointText(last)}`;
    return { problem: `End: a time within the track, ${upTo}` };
  }
  if (tenthsApart(settings.startSeconds, value) < MIN_ROUTINE_SECONDS * 10) {
    const start = pointText(settings.startSeconds);
    return { problem: `End: at least ${MIN_ROUTINE_SECONDS} s after Start (${start})` };
  }
  return { value: tenths(value) };
}

interface Range {
  low: number;
  high: number;
  round: (value: number) => number;
  problem: string;
}

const RANGES = {
  fadeOutSeconds: {
    low: 0,
    high: MAX_FADE_SECONDS,
    round: tenths,
    problem: `Fade out: 0 to ${MAX_FADE_SECONDS} s`,
  },
  tempoPercent: {
    low: -TEMPO_LIMIT_PERCENT,
    high: TEMPO_LIMIT_PERCENT,
    round: whole,
    problem: `Tempo: \u2212${TEMPO_LIMIT_PERCENT} % to +${TEMPO_LIMIT_PERCENT} %`,
  },
  gainOffsetDb: {
    low: MIN_GAIN_DB,
    high: MAX_GAIN_DB,
    round: halves,
    problem: `Gain: \u2212${-MIN_GAIN_DB} to +${MAX_GAIN_DB} dB`,
  },
} satisfies Record<string, Range>;

function readInRange(text: string, range: Range): EntryReading {
  const value = plainNumber(text);
  if (value === null || value < range.low || value > range.high) return { problem: range.problem };
  return { value: range.round(value) };
}

/** The value `text` stands for in `field`, or what the field accepts. */
export function readRoutineEntry(
  field: RoutineEntryField,
  text: string,
  context: EntryContext,
): EntryReading {
  const trimmed = text.trim();
  if (field === "startSeconds") return readStart(trimmed, context);
  if (field === "endSeconds") return readEnd(trimmed, context);
  return readInRange(trimmed, RANGES[field]);
}

/** A field's value as the sheet shows it: times as m:ss, else a number with at most one decimal. */
export function entryText(field: RoutineEntryField, value: number): string {
  if (field === "startSeconds" || field === "endSeconds") return timeText(value);
  return String(tenths(value));
}
