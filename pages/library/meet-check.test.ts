import { describe, expect, it } from "vitest";
import { leadInOf, meetCheck, rulesFor, ruleOf, type MeetRoutine } from "./meet-check";
import { ruleFields } from "./rule-fields";

const routine = (extra: Partial<MeetRoutine> = {}): MeetRoutine => ({
  durationSeconds: 100,
  silentStretches: [[0, 2.2]],
  ...extra,
});

describe("the rule a routine is held to", () => {
  it.each([
    { name: "none", fields: {}, rule: null },
    { name: "a profile", fields: { ruleProfile: "aerobic" }, rule: [80, 90, "sound"] },
    { name: "an unknown profile", fields: { ruleProfile: "trampoline" }, rule: null },
    {
      name: "custom bounds from the start",
      fields: { ruleProfile: "custom", ruleMinSeconds: 60, ruleMaxSeconds: 70 },
      rule: [60, 70, "start"],
    },
    {
      name: "custom from the first sound",
      fields: { ruleProfile: "custom", ruleMaxSeconds: 70, ruleTimedFrom: "sound" as const },
      rule: [null, 70, "sound"],
    },
    // A minimum above the maximum is a slip: the maximum still holds.
    {
      name: "custom bounds that cross",
      fields: { ruleProfile: "custom", ruleMinSeconds: 80, ruleMaxSeconds: 70 },
      rule: [null, 70, "start"],
    },
    { name: "custom without a maximum", fields: { ruleProfile: "custom" }, rule: null },
  ])("$name", ({ fields, rule }) => {
    const found = ruleOf(fields);
    expect(found && [found.minSeconds, found.maxSeconds, found.timedFrom]).toEqual(rule);
  });

  it("keeps damaged custom values out of the record", () => {
    expect(
      ruleFields({
        ruleProfile: "custom",
        ruleMinSeconds: Number.NaN,
        ruleMaxSeconds: -4,
        ruleTimedFrom: "later" as "start",
      }),
    ).toEqual({ ruleProfile: "custom" });
    expect(ruleFields({ ruleProfile: "aerobic", ruleMaxSeconds: 3 })).toEqual({
      ruleProfile: "aerobic",
    });
  });

  it("takes the routine's own rule before a playlist's default", () => {
    const lists = [
      { tracks: [{ id: "b" }] },
      { ruleProfile: "rg-group", tracks: [{ id: "a" }] },
      { ruleProfile: "aerobic", tracks: [{ id: "a" }] },
    ];
    expect(rulesFor({ id: "a" }, lists)).toEqual({ ruleProfile: "rg-group" });
    expect(rulesFor({ id: "a", ruleProfile: "acro-dynamic" }, lists)).toEqual({
      ruleProfile: "acro-dynamic",
    });
    expect(rulesFor({ id: "b" }, lists)).toEqual({});
  });
});

describe("a routine measured as it will play", () => {
  it.each([
    // 100 s at 110 % plays 90.9 s: over the floor's 1:30.
    { name: "tempo up", extra: { tempoPercent: 10 }, plays: 90.909, leadIn: 2 },
    { name: "tempo down", extra: { tempoPercent: -10 }, plays: 111.111, leadIn: 2.444 },
    { name: "trimmed", extra: { startSeconds: 5, endSeconds: 95 }, plays: 90, leadIn: 0 },
    { name: "start inside the lead-in", extra: { startSeconds: 1.2 }, plays: 98.8, leadIn: 1 },
    {
      name: "trim and tempo",
      extra: { startSeconds: 1, endSeconds: 91, tempoPercent: -10 },
      plays: 100,
      leadIn: 1.333,
    },
    { name: "not measured yet", extra: { silentStretches: undefined }, plays: 100, leadIn: null },
    {
      name: "silent throughout",
      extra: { durationSeconds: 10, silentStretches: [[0, 10]] as [number, number][] },
      plays: 10,
      leadIn: 10,
    },
  ])("$name", ({ extra, plays, leadIn }) => {
    const track = routine(extra);
    expect(
      meetCheck(track, { ruleProfile: "custom", ruleMaxSeconds: 999 })!.playsSeconds,
    ).toBeCloseTo(plays, 2);
    const found = leadInOf(track);
    if (leadIn === null) expect(found).toBeNull();
    else expect(found).toBeCloseTo(leadIn, 2);
  });

  it.each([
    {
      name: "exactly at the maximum",
      extra: { durationSeconds: 90, silentStretches: [] },
      rules: { ruleProfile: "wag-floor" },
      verdict: "fits",
      by: 0,
    },
    {
      name: "110 % tempo",
      extra: { durationSeconds: 103, silentStretches: [], tempoPercent: 10 },
      rules: { ruleProfile: "wag-floor" },
      verdict: "over",
      by: 3.636,
    },
    // Timed from the first sound, the lead-in is not counted...
    {
      name: "lead-in left out",
      extra: { durationSeconds: 92, silentStretches: [[0, 2.5]] as [number, number][] },
      rules: { ruleProfile: "wag-floor" },
      verdict: "fits",
      by: 0,
    },
    // ...but timed from the start, it is.
    {
      name: "lead-in counted",
      extra: { durationSeconds: 92, silentStretches: [[0, 2.5]] as [number, number][] },
      rules: { ruleProfile: "custom", ruleMaxSeconds: 90 },
      verdict: "over",
      by: 2,
    },
    {
      name: "under the rhythmic minimum",
      extra: { durationSeconds: 72, silentStretches: [] },
      rules: { ruleProfile: "rg-individual" },
      verdict: "short",
      by: 3,
    },
    {
      name: "inside the aerobic window",
      extra: { durationSeconds: 85, silentStretches: [] },
      rules: { ruleProfile: "aerobic" },
      verdict: "fits",
      by: 0,
    },
    {
      name: "sped up under the aerobic window",
      extra: { durationSeconds: 85, silentStretches: [], tempoPercent: 10 },
      rules: { ruleProfile: "aerobic" },
      verdict: "short",
      by: 2.727,
    },
  ])("$name: $verdict", ({ extra, rules, verdict, by }) => {
    const check = meetCheck(routine(extra), rules)!;
    expect(check.verdict).toBe(verdict);
    expect(check.offBySeconds).toBeCloseTo(by, 2);
  });

  it("has nothing to say without a rule or a length", () => {
    expect(meetCheck(routine(), {})).toBeNull();
    expect(meetCheck(routine({ durationSeconds: 0 }), { ruleProfile: "aerobic" })).toBeNull();
  });
});
