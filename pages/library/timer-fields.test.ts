import { describe, expect, it } from "vitest";
import { rebuildTrack } from "./track";
import {
  TIMER_PRESETS,
  playUrlOf,
  timerFields,
  timerOfUrl,
  timerSpec,
  timerSummary,
  timerUrl,
  type TimerFields,
} from "./timer-fields";
import { makeTimerTrack } from "./timer-track";

describe("a timer's settings, cleaned", () => {
  it.each<[string, TimerFields, ReturnType<typeof timerSpec>]>([
    ["no fields: a track with music", {}, null],
    ["a length of 0 is no timer", { timerSeconds: 0 }, null],
    ["a damaged length is no timer", { timerSeconds: Number.NaN }, null],
    ["an hour is the longest", { timerSeconds: 3600 }, { seconds: 3600, calls: [], closing: true }],
    ["just past an hour is a slip", { timerSeconds: 3601 }, null],
    [
      "calls sorted largest first, doubles and those outside the time dropped",
      { timerSeconds: 30, timerCalls: [10, 20, 10, 0, 30, 45, -1] },
      { seconds: 30, calls: [20, 10], closing: true },
    ],
    [
      "a closing signal is on unless switched off",
      { timerSeconds: 50, timerClosing: false },
      { seconds: 50, calls: [], closing: false },
    ],
    [
      "a damaged list of calls reads as none",
      { timerSeconds: 50, timerCalls: "10" as unknown as number[] },
      { seconds: 50, calls: [], closing: true },
    ],
  ])("%s", (_case, fields, spec) => {
    expect(timerSpec(fields)).toEqual(spec);
  });

  it("a record stored before timers existed keeps no timer fields and plays its file", () => {
    const file = new File(["audio"], "Floor.mp3", { type: "audio/mpeg" });
    const record = {
      id: "old",
      title: "Floor",
      fileName: "Floor.mp3",
      durationSeconds: 90,
      uploadedAt: "2024-01-01T00:00:00.000Z",
      file,
    };
    expect(timerFields(record as TimerFields)).toEqual({});
    expect(rebuildTrack(record, () => "blob:old").url).toBe("blob:old");
  });

  it.each(TIMER_PRESETS.map((preset) => [preset.title, preset] as const))(
    "%s: read back from the store, it plays through its own address with the same settings",
    (_title, preset) => {
      const made = makeTimerTrack({ ...preset, preset: preset.id })!;
      const back = rebuildTrack({ ...made }, () => "blob:never");
      expect(back.url).toBe(made.url);
      expect(timerOfUrl(back.url)).toEqual({
        seconds: preset.seconds,
        calls: preset.calls,
        closing: preset.closing,
      });
      expect(back.durationSeconds).toBe(preset.seconds);
      expect(back.timerPreset).toBe(preset.id);
    },
  );

  it("two timers with the same settings have addresses of their own", () => {
    const spec = { seconds: 30, calls: [10], closing: true };
    expect(timerUrl("a", spec)).not.toBe(timerUrl("b", spec));
    expect(timerOfUrl("blob:rivo/a")).toBeNull();
    const file = new File(["x"], "x.mp3");
    expect(playUrlOf({ id: "a", file }, () => "blob:a")).toBe("blob:a");
  });

  it.each([
    [{ seconds: 90, calls: [10], closing: true }, "1:30 · calls at 0:10 left · closing signal"],
    [
      { seconds: 30, calls: [20, 10], closing: true },
      "0:30 · calls at 0:20, 0:10 left · closing signal",
    ],
    [{ seconds: 45, calls: [], closing: false }, "0:45"],
  ])("summary of %j", (spec, text) => {
    expect(timerSummary(spec)).toBe(text);
  });

  it.each([
    ["no length", { seconds: 0, calls: [], closing: true }],
    ["over an hour", { seconds: 4000, calls: [], closing: true }],
  ])("the coach's own timer with %s is not made", (_case, spec) => {
    expect(makeTimerTrack(spec)).toBeNull();
  });
});
