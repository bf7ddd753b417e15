import { beforeEach, describe, expect, it } from "vitest";
import type { ExportPort } from "../../playback/export-run";
import { track } from "../../testing/library-fakes";
import {
  createExportDialogs,
  outcomeLines,
  progressLine,
  type ExportDialogs,
} from "./export-dialog";

const D = "\u2013";

let dialogs: ExportDialogs;
beforeEach(() => {
  dialogs = createExportDialogs();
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
  measured: () => Promise.resolve(),
});

describe("the export dialog", () => {
  it("names the files from each routine's entry and title, in the chosen format", () => {
    dialogs.open("playlist", "Meet", [
      {
        ...track("a", "Firebird"),
        entryGymnast: "Ana Silva",
        entryNumber: "12",
        entryClub: "Northside",
      },
      track("b", "Firebird"),
    ]);
    expect(dialogs.fileNames.value).toEqual([
      `Ana Silva ${D} 12 ${D} Northside ${D} Firebird.mp3`,
      "Firebird.mp3",
    ]);
    dialogs.setFormat("wav");
    expect(dialogs.fileNames.value[1]).toBe("Firebird.wav");
  });

  it("a cancelled folder chooser leaves the dialog as it was", async () => {
    dialogs.open("routine", "Firebird", [track("a")]);
    await dialogs.start(deps(port(null)));
    expect(dialogs.dialog.value).toMatchObject({ phase: "setting", folder: null, outcome: null });
  });

  it.each([
    { error: "none" as const, phase: "done", line: "1 routine exported to STICK." },
    {
      error: "folder_full" as const,
      phase: "failed",
      line: "“a” was not exported. The folder is full. Nothing half-written was left in the folder. Free some room or choose another folder.",
    },
  ])("says how an export ended: $error", async ({ error, phase, line }) => {
    dialogs.open("routine", "a", [track("a")]);
    await dialogs.start(deps(port("STICK", error)));
    const dialog = dialogs.dialog.value!;
    expect(dialog.phase).toBe(phase);
    expect(outcomeLines(dialog)).toEqual([line]);
  });

  it("measures a levelled routine before writing it, and writes it at its measured level", async () => {
    dialogs.open("routine", "a", [track("a")]);
    const shell = port("STICK");
    const orders: unknown[] = [];
    const call = shell.bridge.call;
    shell.bridge.call = (method, data) => {
      if (method === "exportRoutine") orders.push(data);
      return call(method, data);
    };
    let measuredNow: () => void = () => {};
    let loudness: number | null = null;
    const exporting = dialogs.start({
      ...deps(shell),
      levelling: { targetLufs: -16, enabled: true },
      analysisOf: () => (loudness === null ? null : { loudnessLufs: loudness, truePeakDbtp: -12 }),
      measured: () => new Promise<void>((done) => (measuredNow = done)),
    });
    await new Promise((done) => setTimeout(done, 0));
    expect(progressLine(dialogs.dialog.value!)).toBe("Measuring loudness before writing…");
    expect(orders).toEqual([]);
    loudness = -20;
    measuredNow();
    await exporting;
    expect(dialogs.dialog.value!.phase).toBe("done");
    expect(orders).toEqual([expect.objectContaining({ gainDb: 4 })]);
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
    dialogs.open("playlist", "Meet", [track("a"), track("b"), track("c"), track("d")]);
    expect(progressLine({ ...dialogs.dialog.value!, progress })).toBe(line);
  });
});
