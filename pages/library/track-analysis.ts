// The measured loudness and waveform a track carries once its audio has been analysed. Added to
// every form of the track record; records stored before the analysis existed simply lack them.
import type { AudioAnalysis } from "./loudness";

export type AnalysisFields = Partial<AudioAnalysis>;

const isLevel = (value: unknown): value is number | null =>
  value === null || (typeof value === "number" && Number.isFinite(value));

const isPeaks = (value: unknown): value is number[] =>
  Array.isArray(value) && value.every((peak) => typeof peak === "number" && peak >= 0 && peak <= 1);

/** The analysis held by `source`, or nothing when it holds none (or a damaged one). */
export function analysisFields(source: AnalysisFields): AnalysisFields {
  const { loudnessLufs, truePeakDbtp, peaks } = source;
  if (!isLevel(loudnessLufs) || !isLevel(truePeakDbtp) || !isPeaks(peaks)) return {};
  return { loudnessLufs, truePeakDbtp, peaks };
}

export function isAnalysed(source: AnalysisFields): source is AudioAnalysis {
  return analysisFields(source).peaks !== undefined;
}

export function sameAnalysis(a: AnalysisFields, b: AnalysisFields): boolean {
  return (
    a.loudnessLufs === b.loudnessLufs && a.truePeakDbtp === b.truePeakDbtp && a.peaks === b.peaks
  );
}
