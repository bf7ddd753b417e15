import { beforeEach, describe, expect, it } from "vitest";
import type { Track } from "../../library/track";
import { openRoutineSheet, routineDraft } from "./routine-sheet";
import { exportDialog, openExportDialog } from "./export-dialog";
import {
  addCustomTimer,
  addPresetTimer,
  customTimerProblem,
  openTimerDialog,
  timerCallsText,
  timerDialogOpen,
  timerLengthText,
  timerTarget,
  timerTitle,
} from "./timer-dialog";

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
  beforeEach(() => openTimerDialog());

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
    timerLengthText.value = length;
    timerCallsText.value = calls;
    expect(customTimerProblem.value).toBe(problem);
  });

  it("a wrong one is not added and the dialog stays open", () => {
    const to = destinations();
    timerLengthText.value = "";
    expect(addCustomTimer(to)).toBeNull();
    expect(to.placed).toEqual([]);
    expect(timerDialogOpen.value).toBe(true);
  });

  it("goes to the playlist chosen, with its calls and name, and the dialog closes", () => {
    const to = destinations();
    timerTarget.value = "p1";
    timerTitle.value = "  Vault run-up ";
    timerLengthText.value = "0:45";
    timerCallsText.value = "15 5";
    const made = addCustomTimer(to)!;
    expect(to.placed).toEqual([["p1", made]]);
    expect(made).toMatchObject({ title: "Vault run-up", durationSeconds: 45, timerCalls: [15, 5] });
    expect(timerDialogOpen.value).toBe(false);
  });

  it("a preset goes to the queue at one press", () => {
    const to = destinations();
    const made = addPresetTimer(to, "touch-bars")!;
    expect(to.placed).toEqual([["queue", made]]);
    expect(made).toMatchObject({ title: "Touch Warm-up (Bars)", durationSeconds: 50 });
  });
});

describe("a timer in the routine sheet", () => {
  it("opens none: it has no music to trim, fade or speed up", () => {
    routineDraft.value = null;
    openRoutineSheet(addPresetTimer(destinations(), "beam")!);
    expect(routineDraft.value).toBeNull();
  });
});

describe("a playlist with a timer, exported", () => {
  it("writes out its music only", () => {
    const timer = addPresetTimer(destinations(), "fall")!;
    const music = { ...timer, id: "m", title: "Floor", timerSeconds: undefined } as Track;
    openExportDialog("playlist", "Beam", [timer, music]);
    expect(exportDialog.value?.routines.map((routine) => routine.title)).toEqual(["Floor"]);
  });
});
