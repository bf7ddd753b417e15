// A routine's own settings, kept on the track record: where the music starts and ends, how long it
// fades before it stops, a practice tempo and a gain offset. Every field is optional; a missing
// one plays the track as it is, so records stored before these settings existed load unchanged.
import { entryFields, sameEntry, type EntryFields } from "./entry-fields";
import { ruleFields, sameRules, type RuleFields } from "./rule-fields";
import { sameTimer, timerFields, type TimerFields } from "./timer-fields";

/**
 * The meet rules and the meet's entry travel with the routine's settings, through every form of
 * the record.
 */
export interface RoutineFields extends RuleFields, EntryFields, TimerFields {
  /** Seconds into the file where the routine starts. */
  startSeconds?: number;
  /** Seconds into the file where the routine ends; absent plays to the file's end. */
  endSeconds?: number;
  /** Seconds of fade-out before the end (and before a confirmed pause or skip). */
  fadeOutSeconds?: number;
  /** Tempo change in percent: 10 plays at 110 %. */
  tempoPercent?: number;
  /** Gain added to the loudness levelling, in dB. */
  gainOffsetDb?: number;
}

export interface RoutineSettings {
  startSeconds: number;
  endSeconds: number | null;
  fadeOutSeconds: number;
  tempoPercent: number;
  gainOffsetDb: number;
}

export const MAX_FADE_SECONDS = 10;
export const TEMPO_LIMIT_PERCENT = 20;
export const MIN_GAIN_DB = -12;
export const MAX_GAIN_DB = 6;
/** The shortest routine a trim may leave. */
export const MIN_ROUTINE_SECONDS = 1;

export const PLAIN_ROUTINE: RoutineSettings = {
  startSeconds: 0,
  endSeconds: null,
  fadeOutSeconds: 0,
  tempoPercent: 0,
  gainOffsetDb: 0,
};

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));
const finite = (value: unknown): value is number =>
  typeof value === "number" && Number.isFinite(value);
/** Tenths of a second: finer than a coach can place by hand, coarse enough to read. */
const tenths = (value: number) => Math.round(value * 10) / 10;
const halves = (value: number) => Math.round(value * 2) / 2;

/**
 * The settings a record's fields stand for, each clamped to its range; `lengthSeconds` (the
 * track's length, when known) keeps the start and end inside the file and at least
 * MIN_ROUTINE_SECONDS apart. Damaged values read as the default.
 */
export function routineSettings(source: RoutineFields, lengthSeconds?: number): RoutineSettings {
  const length = finite(lengthSeconds) && lengthSeconds > 0 ? lengthSeconds : Infinity;
  const room = Math.max(0, length - MIN_ROUTINE_SECONDS);
  let start = finite(source.startSeconds) ? tenths(clamp(source.startSeconds, 0, room)) : 0;
  let end: number | null = null;
  if (finite(source.endSeconds)) {
    end = tenths(clamp(source.endSeconds, Math.min(MIN_ROUTINE_SECONDS, length), length));
    if (end - start < MIN_ROUTINE_SECONDS) start = Math.max(0, tenths(end - MIN_ROUTINE_SECONDS));
    // An end at the file's end is no cut at all.
    if (end >= length) end = null;
  }
  return {
    startSeconds: start,
    endSeconds: end,
    fadeOutSeconds: finite(source.fadeOutSeconds)
      ? tenths(clamp(source.fadeOutSeconds, 0, MAX_FADE_SECONDS))
      : 0,
    tempoPercent: finite(source.tempoPercent)
      ? Math.round(clamp(source.tempoPercent, -TEMPO_LIMIT_PERCENT, TEMPO_LIMIT_PERCENT))
      : 0,
    gainOffsetDb: finite(source.gainOffsetDb)
      ? halves(clamp(source.gainOffsetDb, MIN_GAIN_DB, MAX_GAIN_DB))
      : 0,
  };
}

/** The fields to store for `settings`: only those that differ from playing the track as it is. */
export function routineRecord(settings: RoutineSettings): RoutineFields {
  const fields: RoutineFields = {};
  if (settings.startSeconds > 0) fields.startSeconds = settings.startSeconds;
  if (settings.endSeconds !== null) fields.endSeconds = settings.endSeconds;
  if (settings.fadeOutSeconds > 0) fields.fadeOutSeconds = settings.fadeOutSeconds;
  if (settings.tempoPercent !== 0) fields.tempoPercent = settings.tempoPercent;
  if (settings.gainOffsetDb !== 0) fields.gainOffsetDb = settings.gainOffsetDb;
  return fields;
}

/** The routine fields `source` holds, cleaned; copied onto every stored and rebuilt form. */
export function routineFields(source: RoutineFields): RoutineFields {
  return {
    ...routineRecord(routineSettings(source)),
    ...ruleFields(source),
    ...entryFields(source),
    ...timerFields(source),
  };
}

export function sameRoutine(a: RoutineFields, b: RoutineFields): boolean {
  return (
    a.startSeconds === b.startSeconds &&
    a.endSeconds === b.endSeconds &&
    a.fadeOutSeconds === b.fadeOutSeconds &&
    a.tempoPercent === b.tempoPercent &&
    a.gainOffsetDb === b.gainOffsetDb &&
    sameRules(a, b) &&
    sameEntry(a, b) &&
    sameTimer(a, b)
  );
}

/** The element's playback rate for a tempo change. */
export function playbackRateOf(tempoPercent: number): number {
  return 1 + tempoPercent / 100;
}

/**
 * Seconds the coach hears of a routine: from its start to its end (the track's length when it has
 * none), at its tempo.
 */
export function routineLength(track: RoutineFields & { durationSeconds: number }): number {
  const length =
    finite(track.durationSeconds) && track.durationSeconds > 0 ? track.durationSeconds : 0;
  const settings = routineSettings(track, length || undefined);
  const end = Math.min(settings.endSeconds ?? length, length);
  return Math.max(0, end - settings.startSeconds) / playbackRateOf(settings.tempoPercent);
}

/** Seconds heard of a routine whose file stands at `position`. */
export function routinePlayed(
  track: RoutineFields & { durationSeconds: number },
  position: number,
): number {
  if (!finite(position)) return 0;
  const settings = routineSettings(track);
  const end = settings.endSeconds ?? Infinity;
  const played = Math.max(0, Math.min(position, end) - settings.startSeconds);
  return played / playbackRateOf(settings.tempoPercent);
}
