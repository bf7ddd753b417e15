// Which meet rules a routine (or a playlist, for its routines) is held to: a profile from the
// table of disciplines and levels, or the coach's own bounds. Optional fields of the stored
// records; a record without them is held to no rule, so older records load unchanged.

import { profileById, type TimedFrom } from "./rule-profiles";

export type { TimedFrom } from "./rule-profiles";

export interface RuleFields {
  /** The profile's id (see meet-rules); "custom" takes the three fields below. */
  ruleProfile?: string;
  /** Custom: the shortest the routine may run, seconds. */
  ruleMinSeconds?: number;
  /** Custom: the longest the routine may run, seconds. */
  ruleMaxSeconds?: number;
  /** Custom: timing starts with the music ("start") or with its first sound. */
  ruleTimedFrom?: TimedFrom;
}

export const CUSTOM_PROFILE = "custom";
/** No floor routine runs near an hour; longer bounds are a slip. */
export const MAX_RULE_SECONDS = 3600;

const isBound = (value: unknown): value is number =>
  typeof value === "number" && Number.isFinite(value) && value >= 0 && value <= MAX_RULE_SECONDS;
const tenths = (value: number) => Math.round(value * 10) / 10;

/**
 * The rule fields `source` holds, cleaned: an unknown profile id (a damaged record, or one written
 * by a later player) is dropped whole, and a custom minimum above the maximum is dropped.
 */
export function ruleFields(source: RuleFields): RuleFields {
  const profile = source.ruleProfile;
  if (typeof profile !== "string") return {};
  if (profile !== CUSTOM_PROFILE && !profileById(profile)) return {};
  if (profile !== CUSTOM_PROFILE) return { ruleProfile: profile };
  const fields: RuleFields = { ruleProfile: profile };
  const min = isBound(source.ruleMinSeconds) ? tenths(source.ruleMinSeconds) : undefined;
  const max = isBound(source.ruleMaxSeconds) ? tenths(source.ruleMaxSeconds) : undefined;
  if (min !== undefined && (max === undefined || min <= max)) fields.ruleMinSeconds = min;
  if (max !== undefined) fields.ruleMaxSeconds = max;
  if (source.ruleTimedFrom === "start" || source.ruleTimedFrom === "sound") {
    fields.ruleTimedFrom = source.ruleTimedFrom;
  }
  return fields;
}

export function sameRules(a: RuleFields, b: RuleFields): boolean {
  return (
    a.ruleProfile === b.ruleProfile &&
    a.ruleMinSeconds === b.ruleMinSeconds &&
    a.ruleMaxSeconds === b.ruleMaxSeconds &&
    a.ruleTimedFrom === b.ruleTimedFrom
  );
}

/** `entry` without any rule fields. */
export function withoutRules<T extends RuleFields>(entry: T): Omit<T, keyof RuleFields> {
  const {
    ruleProfile: _profile,
    ruleMinSeconds: _min,
    ruleMaxSeconds: _max,
    ruleTimedFrom: _from,
    ...rest
  } = entry;
  return rest;
}
