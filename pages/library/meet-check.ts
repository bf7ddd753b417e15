// A routine measured against its meet rules as it will play: its trim and tempo, and, where the
// clock starts with the first sound, less the silence before that sound.
import { playbackRateOf, routineLength, routineSettings, type RoutineFields } from "./routine";
import { CUSTOM_PROFILE, ruleFields, type RuleFields } from "./rule-fields";
import { CUSTOM_LABEL, profileById, type RuleProfile } from "./rule-profiles";
import { silentFrom, type SilentStretch } from "./silence-meter";

export interface MeetRoutine extends RoutineFields {
  durationSeconds: number;
  silentStretches?: SilentStretch[];
}

export type Verdict = "fits" | "over" | "short";

export interface MeetCheck {
  rule: RuleProfile;
  /** Seconds heard from the routine's start to its end, at its tempo. */
  playsSeconds: number;
  /** Seconds of silence the routine opens with, at its tempo; null while not measured. */
  leadInSeconds: number | null;
  /** Seconds the meet's clock runs. */
  timedSeconds: number;
  verdict: Verdict;
  /** Seconds over the maximum or short of the minimum; 0 when it fits. */
  offBySeconds: number;
}

// Float noise of the tempo division must not turn an exact 1:30 into an over-time.
const SLACK_SECONDS = 0.005;

/** The rule the fields name; null for none (or a custom one without a maximum). */
export function ruleOf(fields: RuleFields): RuleProfile | null {
  const clean = ruleFields(fields);
  if (clean.ruleProfile === CUSTOM_PROFILE) {
    if (clean.ruleMaxSeconds === undefined) return null;
    return {
      id: CUSTOM_PROFILE,
      label: CUSTOM_LABEL,
      minSeconds: clean.ruleMinSeconds ?? null,
      maxSeconds: clean.ruleMaxSeconds,
      timedFrom: clean.ruleTimedFrom ?? "start",
    };
  }
  return profileById(clean.ruleProfile) ?? null;
}

/** The rule a routine is held to: its own, else the first default of a playlist holding it. */
export function rulesFor(
  track: RuleFields & { id: string },
  playlists: readonly (RuleFields & { tracks: readonly { id: string }[] })[],
): RuleFields {
  if (ruleFields(track).ruleProfile) return ruleFields(track);
  const holder = playlists.find(
    (playlist) =>
      ruleFields(playlist).ruleProfile && playlist.tracks.some((entry) => entry.id === track.id),
  );
  return holder ? ruleFields(holder) : {};
}

/** Seconds of silence heard before the first sound after the routine's start, at its tempo. */
export function leadInOf(track: MeetRoutine): number | null {
  if (!track.silentStretches) return null;
  const settings = routineSettings(track, track.durationSeconds || undefined);
  const silent = silentFrom(track.silentStretches, settings.startSeconds);
  return Math.min(silent / playbackRateOf(settings.tempoPercent), routineLength(track));
}

export function meetCheck(track: MeetRoutine, rules: RuleFields = track): MeetCheck | null {
  const rule = ruleOf(rules);
  if (!rule || !(track.durationSeconds > 0)) return null;
  const playsSeconds = routineLength(track);
  const leadInSeconds = leadInOf(track);
  const timedSeconds =
    rule.timedFrom === "sound" ? playsSeconds - (leadInSeconds ?? 0) : playsSeconds;
  let verdict: Verdict = "fits";
  let offBySeconds = 0;
  if (timedSeconds > rule.maxSeconds + SLACK_SECONDS) {
    verdict = "over";
    offBySeconds = timedSeconds - rule.maxSeconds;
  } else if (rule.minSeconds !== null && timedSeconds < rule.minSeconds - SLACK_SECONDS) {
    verdict = "short";
    offBySeconds = rule.minSeconds - timedSeconds;
  }
  return { rule, playsSeconds, leadInSeconds, timedSeconds, verdict, offBySeconds };
}
