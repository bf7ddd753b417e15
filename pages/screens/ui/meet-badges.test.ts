import { describe, expect, it } from "vitest";
import { meetCheck, type MeetRoutine } from "../../library/meet-check";
import type { RuleFields } from "../../library/rule-fields";
import { leadInBadge, leadInLine, meetBadges, tenthsText } from "./meet-badges";

const badges = (track: MeetRoutine, rules: RuleFields) =>
  meetBadges(meetCheck(track, rules)).map((badge) => [badge.kind, badge.text]);

describe("the meet's marks on a routine", () => {
  it.each([
    {
      name: "over at 110 %",
      track: { durationSeconds: 103, tempoPercent: 10, silentStretches: [] },
      rules: { ruleProfile: "wag-floor" },
      marks: [["over", "1:34 \u00b7 0:04 over"]],
    },
    // 90.4 s reads as over: the length rounds up, so the two figures add up.
    {
      name: "a fraction over",
      track: { durationSeconds: 100, endSeconds: 90.4, silentStretches: [] },
      rules: { ruleProfile: "wag-floor" },
      marks: [["over", "1:31 \u00b7 0:01 over"]],
    },
    {
      name: "inside a window",
      track: { durationSeconds: 84, silentStretches: [] },
      rules: { ruleProfile: "rg-individual" },
      marks: [["fits", "fits 1:15\u20131:30"]],
    },
    {
      name: "under a maximum only",
      track: { durationSeconds: 70, silentStretches: [] },
      rules: { ruleProfile: "usag-floor-6" },
      marks: [["fits", "fits up to 1:15"]],
    },
    {
      name: "short, with its lead-in",
      track: { durationSeconds: 75, silentStretches: [[0, 2.06]] as [number, number][] },
      rules: { ruleProfile: "rg-individual" },
      marks: [
        ["short", "1:12 \u00b7 0:03 short"],
        ["lead-in", "0:02.1 silent"],
      ],
    },
    {
      name: "a lead-in under a tenth is not shown",
      track: { durationSeconds: 81, silentStretches: [[0, 0.04]] as [number, number][] },
      rules: { ruleProfile: "aerobic" },
      marks: [["fits", "fits 1:20\u20131:30"]],
    },
    { name: "no rule", track: { durationSeconds: 80 }, rules: {}, marks: [] },
  ])("$name", ({ track, rules, marks }) => {
    expect(badges(track, rules)).toEqual(marks);
  });

  it.each([
    { seconds: 0, text: "0:00.0" },
    { seconds: 2.06, text: "0:02.1" },
    { seconds: 59.96, text: "1:00.0" },
    { seconds: 65.25, text: "1:05.3" },
  ])("$seconds s reads $text", ({ seconds, text }) => {
    expect(tenthsText(seconds)).toBe(text);
  });

  it("says what the sheet knows of the lead-in", () => {
    expect(leadInLine(null)).toMatch(/not measured/);
    expect(leadInLine(0)).toBe("Sound from the start point");
    expect(leadInLine(2.1)).toBe("0:02.1 silent");
    expect(leadInBadge(0.04)).toBeNull();
  });
});
