// What the shell is asked to write when a coach exports routines for a meet: for each routine, its
// file's name and the settings the session plays it with, the loudness levelling included, so the
// file sounds as the routine does in the gym (the room's volume aside).
import type { EntryFields } from "../library/entry-fields";
import { exportNames } from "../library/export-name";
import type { AudioAnalysis } from "../library/loudness";
import {
  playbackRateOf,
  routineLength,
  routineSettings,
  type RoutineFields,
} from "../library/routine";
import { levelGainDb } from "./element/levelling";

export type ExportFormat = "wav" | "mp3";

export interface ExportRoutine extends RoutineFields, EntryFields {
  id: string;
  title: string;
  durationSeconds: number;
}

export interface RenderPlan {
  trackId: string;
  /** The file's name in the chosen folder, extension included. */
  fileName: string;
  format: ExportFormat;
  startSeconds: number;
  /** Seconds into the file where the routine ends; null plays to the file's end. */
  endSeconds: number | null;
  /** Playback rate, the pitch kept: 1.1 at 110 %. */
  rate: number;
  /** The levelling and the routine's own gain together. */
  gainDb: number;
  fadeOutSeconds: number;
  /** A short beep before the music, the music then starting `START_BEEP_LEAD_SECONDS` in. */
  startBeep: boolean;
  /** Seconds the finished file runs: as long as the session plays the routine (and the beep's lead). */
  playsSeconds: number;
}

/** Seconds from the start of an exported file to its music when it opens with the start beep. */
export const START_BEEP_LEAD_SECONDS = 1;

export interface Levelling {
  targetLufs: number;
  enabled: boolean;
}

/** One plan per routine and format, in the order given; names never repeat within one folder. */
export function exportPlan(
  routines: readonly ExportRoutine[],
  options: {
    formats: readonly ExportFormat[];
    pattern: string;
    levelling: Levelling;
    startBeep?: boolean;
    analysisOf: (
      routine: ExportRoutine,
    ) => Pick<AudioAnalysis, "loudnessLufs" | "truePeakDbtp"> | null;
  },
): RenderPlan[] {
  const named = routines.map((routine) => ({ entry: routine, title: routine.title }));
  return options.formats.flatMap((format) => {
    const names = exportNames(named, options.pattern, format);
    return routines.map((routine, at) => {
      const settings = routineSettings(routine, routine.durationSeconds || undefined);
      const { targetLufs, enabled } = options.levelling;
      const level = levelGainDb(options.analysisOf(routine), targetLufs, enabled);
      return {
        trackId: routine.id,
        fileName: names[at]!,
        format,
        startSeconds: settings.startSeconds,
        endSeconds: settings.endSeconds,
        rate: playbackRateOf(settings.tempoPercent),
        gainDb: Math.round((level + settings.gainOffsetDb) * 100) / 100,
        fadeOutSeconds: settings.fadeOutSeconds,
        startBeep: options.startBeep === true,
        playsSeconds: routineLength(routine) + (options.startBeep ? START_BEEP_LEAD_SECONDS : 0),
      };
    });
  });
}
