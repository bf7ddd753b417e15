import { describe, expect, it } from "vitest";
import { DEFAULT_NAME_PATTERN } from "../library/export-name";
import { exportPlan, START_BEEP_LEAD_SECONDS, type ExportRoutine } from "./export-plan";

const D = "\u2013";
const routine = (id: string, extra: Partial<ExportRoutine> = {}): ExportRoutine => ({
  id,
  title: id,
  durationSeconds: 100,
  ...extra,
});

const plan = (
  routines: ExportRoutine[],
  analysis: { loudnessLufs: number | null; truePeakDbtp: number | null } | null,
  enabled = true,
) =>
  exportPlan(routines, {
    formats: ["wav", "mp3"],
    pattern: DEFAULT_NAME_PATTERN,
    levelling: { targetLufs: -16, enabled },
    analysisOf: () => analysis,
  });

describe("what an export asks the shell to write", () => {
  it("a trimmed, faded routine at 110 % and its gain, as the session plays it", () => {
    const floor = routine("Firebird", {
      startSeconds: 2,
      endSeconds: 90,
      fadeOutSeconds: 3,
      tempoPercent: 10,
      gainOffsetDb: -2,
      entryGymnast: "Ana Silva",
      entryNumber: "12",
    });
    const [wav, mp3] = plan([floor], { loudnessLufs: -20, truePeakDbtp: -8 });
    expect(wav).toEqual({
      trackId: "Firebird",
      fileName: `Ana Silva ${D} 12 ${D} Firebird.wav`,
      format: "wav",
      startSeconds: 2,
      endSeconds: 90,
      rate: 1.1,
      // +4 dB brings it to the target; the routine's own −2 dB on top.
      gainDb: 2,
      fadeOutSeconds: 3,
      startBeep: false,
      playsSeconds: 80,
    });
    expect(mp3).toMatchObject({ fileName: `Ana Silva ${D} 12 ${D} Firebird.mp3`, format: "mp3" });
  });

  it.each([
    {
      name: "levelling off",
      analysis: { loudnessLufs: -20, truePeakDbtp: -8 },
      enabled: false,
      gain: 0,
    },
    { name: "not measured", analysis: null, enabled: true, gain: 0 },
    {
      name: "silent",
      analysis: { loudnessLufs: null, truePeakDbtp: null },
      enabled: true,
      gain: 0,
    },
    // The true peak's ceiling holds the levelling back, as in the session.
    {
      name: "held by its peak",
      analysis: { loudnessLufs: -24, truePeakDbtp: -3 },
      enabled: true,
      gain: 2,
    },
    {
      name: "turned down",
      analysis: { loudnessLufs: -10, truePeakDbtp: 0 },
      enabled: true,
      gain: -6,
    },
  ])("the levelling when $name", ({ analysis, enabled, gain }) => {
    expect(plan([routine("a")], analysis, enabled)[0]!.gainDb).toBe(gain);
  });

  it("a start beep runs ahead of the music, which keeps its own length", () => {
    const [wav] = exportPlan([routine("a", { endSeconds: 60, tempoPercent: 20 })], {
      formats: ["wav"],
      pattern: DEFAULT_NAME_PATTERN,
      levelling: { targetLufs: -16, enabled: false },
      analysisOf: () => null,
      startBeep: true,
    });
    expect(wav).toMatchObject({ startBeep: true, endSeconds: 60, rate: 1.2 });
    expect(wav!.playsSeconds).toBeCloseTo(START_BEEP_LEAD_SECONDS + 50, 9);
  });

  it("a playlist gets one name per routine and format, in its order", () => {
    const names = plan([routine("Floor"), routine("Floor"), routine("Beam")], null).map(
      (row) => row.fileName,
    );
    expect(names).toEqual([
      "Floor.wav",
      "Floor (2).wav",
      "Beam.wav",
      "Floor.mp3",
      "Floor (2).mp3",
      "Beam.mp3",
    ]);
  });
});
