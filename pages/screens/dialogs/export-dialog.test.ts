import { afterEach, describe, expect, it } from "vitest";
import type { ExportPort } from "../../playback/export-run";
import { track } from "../../testing/library-fakes";
import {
  exportDialog,
  exportFileNames,
  openExportDialog,
  outcomeLines,
  progressLine,
  setExportFormat,
  startExport,
} from "./export-dialog";

const D = "\u2013";

afterEach(() => {
  exportDialog.value = null;
});

/** A shell whose folder chooser answers `folder` and which writes every routine whole. */
function port(folder: string | null, error: "none" | "folder_full" = "none"): ExportPort {
  let finished: ((data: unknown) => void) | null = null;
  return {
    bridge: {
      call: (method) =>
        Promise.resolve(method === "exportFolder" ? { name: folder } : { job: "j" }),
      on: (event, listener) => {
        if (event === "exportFinished") finished = listener as (data: unknown) => void;
        return () => {};
      },
    },
    sendPiece: () => {
      queueMicrotask(() => finished?.({ job: "j", error, message: "", seconds: 1 }));
      return Promise.resolve();
    },
    after: () => () => {},
  };
}

const deps = (p: ExportPort) => ({
  port: p,
  levelling: { targetLufs: -16, enabled: false },
  analysisOf: () => null,
});

describe("the export dialog", () => {
  it("names the files from each routine's entry and title, in the chosen format", () => {
    openExportDialog("playlist", "Meet", [
      {
        ...track("a", "Firebird"),
        entryGymnast: "Ana Silva",
        entryNumber: "12",
        entryClub: "Northside",
      },
      track("b", "Firebird"),
    ]);
    expect(exportFileNames.value).toEqual([
      `Ana Silva ${D} 12 ${D} Northside ${D} Firebird.mp3`,
      "Firebird.mp3",
    ]);
    setExportFormat("wav");
    expect(exportFileNames.value[1]).toBe("Firebird.wav");
  });

  it("a cancelled folder chooser leaves the dialog as it was", async () => {
    openExportDialog("routine", "Firebird", [track("a")]);
    await startExport(deps(port(null)));
    expect(exportDialog.value).toMatchObject({ phase: "setting", folder: null, outcome: null });
  });

  it.each([
    { error: "none" as const, phase: "done", line: "1 routine exported to STICK." },
    {
      error: "folder_full" as const,
      phase: "failed",
      line: "“a” was not exported. The folder is full. Nothing half-written was left in the folder. Free some room or choose another folder.",
    },
  ])("says how an export ended: $error", async ({ error, phase, line }) => {
    openExportDialog("routine", "a", [track("a")]);
    await startExport(deps(port("STICK", error)));
    const dialog = exportDialog.value!;
    expect(dialog.phase).toBe(phase);
    expect(outcomeLines(dialog)).toEqual([line]);
  });

  it("tells a playlist's routines written before the one that failed", () => {
    expect(
      outcomeLines({
        folder: "STICK",
        outcome: {
          ok: false,
          written: ["A.mp3", "B.mp3"],
          title: "C",
          problem: "folder_gone",
          message: "",
        },
      })[1],
    ).toBe("2 routines before it are whole in STICK.");
  });

  it.each([
    { progress: 0, line: "Writing 1 of 4 · 0 %" },
    { progress: 0.3, line: "Writing 2 of 4 · 30 %" },
    { progress: 0.99, line: "Writing 4 of 4 · 99 %" },
  ])("the progress line at $progress", ({ progress, line }) => {
    openExportDialog("playlist", "Meet", [track("a"), track("b"), track("c"), track("d")]);
    expect(progressLine({ ...exportDialog.value!, progress })).toBe(line);
  });
});
