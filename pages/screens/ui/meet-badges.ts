// The marks that tell a coach whether a routine will pass at the meet: "1:34 · 0:04 over",
// "1:12 · 0:03 short" or "fits 1:15–1:30", and the silence before its first sound, "0:02.1
// silent". Framework-free.
import type { MeetCheck, Verdict } from "../../library/meet-check";
import { formatDuration } from "../../library/track";

export interface MeetBadge {
  kind: Verdict | "lead-in";
  text: string;
  label: string;
}

/** m:ss.t, tenths rounded: 2.06 s reads "0:02.1". */
export function tenthsText(seconds: number): string {
  const tenths = Math.round(Math.max(0, seconds) * 10);
  return `${formatDuration(Math.floor(tenths / 10))}.${tenths % 10}`;
}

export function rangeText(check: Pick<MeetCheck, "rule">): string {
  const { minSeconds, maxSeconds } = check.rule;
  return minSeconds === null
    ? `up to ${formatDuration(maxSeconds)}`
    : `${formatDuration(minSeconds)}\u2013${formatDuration(maxSeconds)}`;
}

/**
 * The verdict, its figures rounded the way that keeps the sum true: over, the length rounds up
 * (a judge's clock shows 1:30.4 as over); short, it rounds down.
 */
export function verdictBadge(check: MeetCheck): MeetBadge {
  const { rule, verdict, timedSeconds } = check;
  const from = rule.timedFrom === "sound" ? "from the first sound" : "from the start";
  if (verdict === "over") {
    const shown = Math.ceil(timedSeconds - 0.005);
    const over = formatDuration(shown - rule.maxSeconds);
    return {
      kind: "over",
      text: `${formatDuration(shown)} \u00b7 ${over} over`,
      label: `${rule.label}: runs ${formatDuration(shown)} ${from}, ${over} over ${formatDuration(rule.maxSeconds)}`,
    };
  }
  if (verdict === "short") {
    const shown = Math.floor(timedSeconds + 0.005);
    const min = rule.minSeconds ?? 0;
    const short = formatDuration(min - shown);
    return {
      kind: "short",
      text: `${formatDuration(shown)} \u00b7 ${short} short`,
      label: `${rule.label}: runs ${formatDuration(shown)} ${from}, ${short} short of ${formatDuration(min)}`,
    };
  }
  return {
    kind: "fits",
    text: `fits ${rangeText(check)}`,
    label: `${rule.label}: runs ${tenthsText(timedSeconds)} ${from}, fits ${rangeText(check)}`,
  };
}

/** The silence before the first sound, once measured and at least a tenth long. */
export function leadInBadge(leadInSeconds: number | null): MeetBadge | null {
  if (leadInSeconds === null || Math.round(leadInSeconds * 10) < 1) return null;
  const text = `${tenthsText(leadInSeconds)} silent`;
  return { kind: "lead-in", text, label: `Opens with ${text.replace(" silent", "")} of silence` };
}

export function meetBadges(check: MeetCheck | null): MeetBadge[] {
  if (!check) return [];
  const leadIn = leadInBadge(check.leadInSeconds);
  return leadIn ? [verdictBadge(check), leadIn] : [verdictBadge(check)];
}

/** The routine sheet's lead-in line, said whether or not a rule applies. */
export function leadInLine(leadInSeconds: number | null): string {
  if (leadInSeconds === null) return "Silence before the first sound: not measured yet";
  const badge = leadInBadge(leadInSeconds);
  return badge ? badge.text : "Sound from the start point";
}
