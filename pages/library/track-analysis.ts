// The measured loudness and waveform a track carries once its audio has been analysed. Added to
// every form of the track record; records stored before the analysis existed simply lack them.
import type { AudioAnalysis } from "./loudness";
import type { SilentStretch } from "./silence-meter";

export type AnalysisFields = Partial<AudioAnalysis>;

const isLevel = (value: unknown): value is number | null =>
  value === null || (typeof value === "number" && Number.isFinite(value));

const isPeaks = (value: unknown): value is number[] =>
  Array.isArray(value) && value.every((peak) => typeof peak === "number" && peak >= 0 && peak <= 1);

const isStretches = (value: unknown): value is SilentStretch[] =>
  Array.isArray(value) &&
  value.every(
    (pair) =>
      Array.isArray(pair) &&
      pair.length === 2 &&
      pair.every((at) => typeof at === "number" && Number.isFinite(at) && at >= 0) &&
      (pair[0] as number) <= (pair[1] as number),
  );

/** The analysis held by `source`, or nothing when it holds none (or a damaged one). */
export function analysisFields(source: AnalysisFields): AnalysisFields {
  const { loudnessLufs, truePeakDbtp, peaks, silentStretches } = source;
  if (!isLevel(loudnessLufs) || !isLevel(truePeakDbtp) || !isPeaks(peaks)) return {};
  // Damaged stretches are only the lead-in lost: the level and the waveform still hold.
  return isStretches(silentStretches)
    ? { loudnessLufs, truePeakDbtp, peaks, silentStretches }
    : { loudnessLufs, truePeakDbtp, peaks };
}

/** Measured, and with everything the present measuring gives (older records lack the silence). */
export function isFullyAnalysed(source: AnalysisFields): boolean {
  const fields = analysisFields(source);
  return fields.peaks !== undefined && fields.silentStretches !== undefined;
}

export function isAnalysed(source: AnalysisFields): source is AudioAnalysis {
  return analysisFields(source).peaks !== undefined;
}

export function sameAnalysis(a: AnalysisFields, b: AnalysisFields): boolean {
  return (
    a.loudnessLufs === b.loudnessLufs &&
    a.truePeakDbtp === b.truePeakDbtp &&
    a.peaks === b.peaks &&
    a.silentStretches === b.silentStretches
  );
}
