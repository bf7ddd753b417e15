// The meet rules a coach can hold a routine to, by discipline and level. These are summaries of
// the published codes, not the codes themselves: check each row against the current texts before
// a season (docs/meet-rules.md names the sources). Where a code starts the clock with the
// gymnast's first movement, the player, which cannot see the gymnast, starts it with the music's
// first sound, which is where a routine's first movement falls.

/** Where a meet's clock starts: with the music, or with its first sound. */
export type TimedFrom = "start" | "sound";

export interface RuleProfile {
  id: string;
  /** As the coach picks it. */
  label: string;
  /** The shortest the routine may run, seconds; null when a code sets none. */
  minSeconds: number | null;
  /** The longest the routine may run, seconds. */
  maxSeconds: number;
  timedFrom: TimedFrom;
}

export const RULE_PROFILES: readonly RuleProfile[] = [
  {
    id: "wag-floor",
    label: "Women's floor (FIG)",
    minSeconds: null,
    maxSeconds: 90,
    timedFrom: "sound",
  },
  {
    id: "usag-floor-6",
    label: "Women's floor, USA level 6",
    minSeconds: null,
    maxSeconds: 75,
    timedFrom: "sound",
  },
  {
    id: "usag-floor-7-10",
    label: "Women's floor, USA levels 7–10",
    minSeconds: null,
    maxSeconds: 90,
    timedFrom: "sound",
  },
  {
    id: "rg-individual",
    label: "Rhythmic, individual",
    minSeconds: 75,
    maxSeconds: 90,
    timedFrom: "sound",
  },
  {
    id: "rg-group",
    label: "Rhythmic, group",
    minSeconds: 135,
    maxSeconds: 150,
    timedFrom: "sound",
  },
  { id: "aerobic", label: "Aerobic", minSeconds: 80, maxSeconds: 90, timedFrom: "sound" },
  {
    id: "acro-balance",
    label: "Acrobatic, balance",
    minSeconds: null,
    maxSeconds: 150,
    timedFrom: "sound",
  },
  {
    id: "acro-combined",
    label: "Acrobatic, combined",
    minSeconds: null,
    maxSeconds: 150,
    timedFrom: "sound",
  },
  {
    id: "acro-dynamic",
    label: "Acrobatic, dynamic",
    minSeconds: null,
    maxSeconds: 120,
    timedFrom: "sound",
  },
];

export const CUSTOM_LABEL = "Custom";

export function profileById(id: string | undefined): RuleProfile | undefined {
  return RULE_PROFILES.find((profile) => profile.id === id);
}
