import { beforeEach, describe, expect, it } from "vitest";
import type { Track } from "../../library/track";
import { createExportDialogs } from "./export-dialog";
import { createRoutineSheet } from "./routine-sheet";
import { createTimerDialog, type TimerDialog } from "./timer-dialog";

let dialog: TimerDialog;
beforeEach(() => {
  dialog = createTimerDialog();
});

function destinations() {
  const placed: Array<[string, Track]> = [];
  return {
    placed,
    appendToQueue: (tracks: readonly Track[]) => tracks.forEach((t) => placed.push(["queue", t])),
    appendTracksToPlaylist: (id: string, tracks: readonly Track[]) =>
      tracks.forEach((t) => placed.push([id, t])),
  };
}

describe("the coach's own timer", () => {
  beforeEach(() => dialog.openTimerDialog());

  it.each([
    ["1:30", "", null],
    ["45", "20, 10", null],
    ["0:00", "", "Enter a length such as 1:30 or 45"],
    ["soon", "", "Enter a length such as 1:30 or 45"],
    ["60:00", "", null],
    ["60:01", "", "A timer runs at most 60:00"],
    ["0:30", "30", "Each call must come before the time is up"],
    ["0:30", "ten", "Enter calls as seconds left, such as 20, 10"],
  ])("length %s, calls %j: %s", (length, calls, problem) => {
    dialog.lengthText.value = length;
    dialog.callsText.value = calls;
    expect(dialog.problem.value).toBe(problem);
  });

  it("a wrong one is not added and the dialog stays open", () => {
    const to = destinations();
    dialog.lengthText.value = "";
    expect(dialog.addCustom(to)).toBeNull();
    expect(to.placed).toEqual([]);
    expect(dialog.open.value).toBe(true);
  });

  it("goes to the playlist chosen, with its calls and name, and the dialog closes", () => {
    const to = destinations();
    dialog.target.value = "p1";
    dialog.title.value = "  Vault run-up ";
    dialog.lengthText.value = "0:45";
    dialog.callsText.value = "15 5";
    const made = dialog.addCustom(to)!;
    expect(to.placed).toEqual([["p1", made]]);
    expect(made).toMatchObject({ title: "Vault run-up", durationSeconds: 45, timerCalls: [15, 5] });
    expect(dialog.open.value).toBe(false);
  });

  it("a preset goes to the queue at one press", () => {
    const to = destinations();
    const made = dialog.addPreset(to, "touch-bars")!;
    expect(to.placed).toEqual([["queue", made]]);
    expect(made).toMatchObject({ title: "Touch Warm-up (Bars)", durationSeconds: 50 });
  });
});

describe("a timer in the routine sheet", () => {
  it("opens none: it has no music to trim, fade or speed up", () => {
    const sheet = createRoutineSheet();
    sheet.openRoutineSheet(dialog.addPreset(destinations(), "beam")!);
    expect(sheet.routineDraft.value).toBeNull();
  });
});

describe("a playlist with a timer, exported", () => {
  it("writes out its music only", () => {
    const timer = dialog.addPreset(destinations(), "fall")!;
    const music = { ...timer, id: "m", title: "Floor", timerSeconds: undefined } as Track;
    const exports = createExportDialogs();
    exports.open("playlist", "Beam", [timer, music]);
    expect(exports.dialog.value?.routines.map((routine) => routine.title)).toEqual(["Floor"]);
  });
});
