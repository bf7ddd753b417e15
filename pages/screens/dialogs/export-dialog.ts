// The export dialog's state: the routines to export (one from its sheet, or a whole playlist), the
// format, the start beep, the folder, the files' names as they will be, the progress of a
// playlist and how the export ended, said so a coach knows what is on the stick. Framework-free;
// the view only reads this and calls the operations.
import { isTimer } from "../../library/timer-fields";
import { computed, signal, type ReadonlySignal } from "@preact/signals-core";
import { DEFAULT_NAME_PATTERN, exportNames } from "../../library/export-name";
import type { Track } from "../../library/track";
import { exportPlan, type ExportFormat, type Levelling } from "../../playback/export-plan";
import {
  chooseExportFolder,
  runExport,
  type ExportOutcome,
  type ExportPort,
  type ExportProblem,
} from "../../playback/export-run";
import type { AudioAnalysis } from "../../library/loudness";

export type ExportPhase = "setting" | "choosing" | "writing" | "done" | "failed";

export interface ExportDialog {
  /** What is exported: the routine's title, or the playlist's name. */
  name: string;
  scope: "routine" | "playlist";
  routines: readonly Track[];
  format: ExportFormat;
  startBeep: boolean;
  /** The chosen folder's name; the shell keeps the folder itself. */
  folder: string | null;
  phase: ExportPhase;
  /** Share of the whole export written, 0 to 1. */
  progress: number;
  /** The routine being written. */
  writing: string | null;
  /** Levelled routines not measured yet are measured before anything is written. */
  measuring: boolean;
  outcome: ExportOutcome | null;
}

/** How many of a playlist's names the dialog shows before "and n more". */
export const PREVIEW_NAMES = 4;

export interface ExportDeps {
  port: ExportPort;
  levelling: Levelling;
  analysisOf(track: Track): Pick<AudioAnalysis, "loudnessLufs" | "truePeakDbtp"> | null;
  /** Resolves once each routine is measured or could not be. */
  measured(tracks: readonly Track[]): Promise<void>;
}

export interface ExportDialogs {
  readonly dialog: ReadonlySignal<ExportDialog | null>;
  /** The files' names as the export will write them, in order. */
  readonly fileNames: ReadonlySignal<string[]>;
  readonly canStart: ReadonlySignal<boolean>;
  open(scope: ExportDialog["scope"], name: string, routines: readonly Track[]): void;
  /** Closing waits while a routine is being written: the shell would go on writing it. */
  close(): void;
  setFormat(format: ExportFormat): void;
  setStartBeep(startBeep: boolean): void;
  /**
   * "Export": asks for the folder (every time, so a stick pulled and put back in is chosen again),
   * then writes each routine. The dialog shows the progress and, at the end, what was written.
   */
  start(deps: ExportDeps): Promise<void>;
}

export function createExportDialogs(): ExportDialogs {
  const exportDialog = signal<ExportDialog | null>(null, { name: "exportDialog" });

  const fileNames = computed(() => {
    const dialog = exportDialog.value;
    if (!dialog) return [];
    const named = dialog.routines.map((track) => ({ entry: track, title: track.title }));
    return exportNames(named, DEFAULT_NAME_PATTERN, dialog.format);
  });

  const canStart = computed(() => {
    const dialog = exportDialog.value;
    return (
      dialog !== null &&
      dialog.routines.length > 0 &&
      (dialog.phase === "setting" || dialog.phase === "done" || dialog.phase === "failed")
    );
  });

  function change(update: Partial<ExportDialog>): void {
    const dialog = exportDialog.value;
    if (dialog) exportDialog.value = { ...dialog, ...update };
  }

  const busy = (dialog: ExportDialog | null) =>
    dialog === null || dialog.phase === "writing" || dialog.phase === "choosing";

  function finish(outcome: ExportOutcome): void {
    change({ phase: outcome.ok ? "done" : "failed", outcome, writing: null });
  }

  return {
    dialog: exportDialog,
    fileNames,
    canStart,
    open(scope, name, routines) {
      const kept = exportDialog.value;
      exportDialog.value = {
        name,
        scope,
        // A timer has no music to write out.
        routines: routines.filter((routine) => !isTimer(routine)),
        // The format and the beep the coach chose last time stay for the next routine.
        format: kept?.format ?? "mp3",
        startBeep: kept?.startBeep ?? false,
        folder: null,
        phase: "setting",
        progress: 0,
        writing: null,
        measuring: false,
        outcome: null,
      };
    },
    close() {
      if (exportDialog.value?.phase !== "writing") exportDialog.value = null;
    },
    setFormat(format) {
      if (!busy(exportDialog.value)) change({ format, phase: "setting", outcome: null });
    },
    setStartBeep(startBeep) {
      if (!busy(exportDialog.value)) change({ startBeep, phase: "setting", outcome: null });
    },
    async start(deps) {
      const dialog = exportDialog.value;
      if (!dialog || !canStart.value) return;
      change({ phase: "choosing", outcome: null, progress: 0 });
      let folder: string | null;
      try {
        folder = await chooseExportFolder(deps.port);
      } catch (error) {
        finish({
          ok: false,
          written: [],
          title: dialog.name,
          problem: "not_sent",
          message: String(error),
        });
        return;
      }
      if (folder === null) {
        change({ phase: "setting" });
        return;
      }
      if (deps.levelling.enabled) {
        // Written as the session plays it once measured: never at the level of an unmeasured file.
        change({ phase: "writing", progress: 0, measuring: true });
        await deps.measured(dialog.routines);
        change({ measuring: false });
      }
      const plans = exportPlan(dialog.routines, {
        formats: [dialog.format],
        pattern: DEFAULT_NAME_PATTERN,
        levelling: deps.levelling,
        analysisOf: (routine) => {
          const track = dialog.routines.find((candidate) => candidate.id === routine.id);
          return track ? deps.analysisOf(track) : null;
        },
        startBeep: dialog.startBeep,
      });
      const jobs = plans.map((plan, at) => ({
        plan,
        audio: dialog.routines[at]!.file,
        title: dialog.routines[at]!.title,
      }));
      change({ folder, phase: "writing", progress: 0, writing: jobs[0]?.plan.fileName ?? null });
      const outcome = await runExport(deps.port, jobs, (progress, job) =>
        change({ progress, writing: job.plan.fileName }),
      );
      finish(outcome);
    },
  };
}

const LEFT_NOTHING = "Nothing half-written was left in the folder.";

const PROBLEMS: Record<ExportProblem, string> = {
  folder_full: `The folder is full. ${LEFT_NOTHING} Free some room or choose another folder.`,
  folder_gone: `The folder is gone: was the stick pulled out? ${LEFT_NOTHING} Put it back and export again.`,
  write_failed: `The file could not be written. ${LEFT_NOTHING}`,
  unreadable: "The routine's music could not be read.",
  bad_request: "The routine's settings cannot be exported.",
  cancelled: `The export was stopped. ${LEFT_NOTHING}`,
  no_folder: "Choose a folder first.",
  busy: "Another export is still being written; wait for it to finish.",
  no_room_here: "This computer has no room left for the routine's audio.",
  not_sent: `The routine's audio could not be handed over. ${LEFT_NOTHING}`,
};

/** What the dialog says once the export has ended. */
export function outcomeLines(dialog: Pick<ExportDialog, "outcome" | "folder">): string[] {
  const outcome = dialog.outcome;
  if (!outcome) return [];
  const count = (n: number) => (n === 1 ? "1 routine" : `${n} routines`);
  const folder = dialog.folder ?? "the folder";
  if (outcome.ok) return [`${count(outcome.written.length)} exported to ${folder}.`];
  const lines = [`“${outcome.title}” was not exported. ${PROBLEMS[outcome.problem]}`];
  if (outcome.written.length > 0) {
    lines.push(`${count(outcome.written.length)} before it are whole in ${folder}.`);
  }
  return lines;
}

/** The progress line of a playlist: "Writing 2 of 5 · 34 %". */
export function progressLine(dialog: ExportDialog): string {
  const total = dialog.routines.length;
  if (dialog.measuring) return "Measuring loudness before writing…";
  const at = Math.min(total, Math.floor(dialog.progress * total) + 1);
  return `Writing ${at} of ${total} · ${Math.floor(dialog.progress * 100)} %`;
}
