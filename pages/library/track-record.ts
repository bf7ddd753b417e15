// The fields every form of the track record carries, whatever holds its audio: the queue and
// playlist stores, the in-memory track, a downloaded cloud playlist. Listed once here, so a field
// added to the record reaches every form and every older record still loads.
import { routineFields, sameRoutine, type RoutineFields } from "./routine";
import { analysisFields, sameAnalysis, type AnalysisFields } from "./track-analysis";

export interface TrackRecordFields extends AnalysisFields, RoutineFields {
  id: string;
  title: string;
  fileName: string;
  durationSeconds: number;
  uploadedAt: string;
}

/** The record fields `source` holds: analysis and routine cleaned, its audio left to the caller. */
export function trackRecordFields(source: TrackRecordFields): TrackRecordFields {
  return {
    id: source.id,
    title: source.title,
    fileName: source.fileName,
    durationSeconds: source.durationSeconds,
    uploadedAt: source.uploadedAt,
    ...analysisFields(source),
    ...routineFields(source),
  };
}

export function sameTrackRecordFields(a: TrackRecordFields, b: TrackRecordFields): boolean {
  return (
    a.id === b.id &&
    a.title === b.title &&
    a.fileName === b.fileName &&
    a.durationSeconds === b.durationSeconds &&
    a.uploadedAt === b.uploadedAt &&
    sameAnalysis(a, b) &&
    sameRoutine(a, b)
  );
}

/** The stored size of the track's audio, when the record names one (older records carry none). */
export function audioSizeField(source: { audioSize?: unknown }): { audioSize?: number } {
  return typeof source.audioSize === "number" ? { audioSize: source.audioSize } : {};
}
