// Loudness of decoded audio held whole, as broadcasters measure it: the block-by-block meters fed
// the whole track at once. Pure: plain arrays in, numbers out.
import { createAudioMeter, type AudioAnalysis } from "./audio-meter";
import { createLoudnessMeter } from "./loudness-meter";
import { createTruePeakMeter } from "./true-peak-meter";
import { createWaveformMeter, PEAK_COUNT } from "./waveform-meter";

export { kWeighting, type Biquad } from "./loudness-meter";
export { toDecibels, type AudioAnalysis } from "./audio-meter";
export { PEAK_COUNT } from "./waveform-meter";

/** The channels cut to the shortest, as one block. */
function framesOf(channels: readonly Float32Array[]): Float32Array[] {
  const length = channels.length > 0 ? Math.min(...channels.map((c) => c.length)) : 0;
  return channels.map((samples) => samples.subarray(0, length));
}

/** Integrated loudness in LUFS; null when no block rises above the absolute gate (silence). */
export function integratedLoudness(channels: readonly Float32Array[], rate: number): number | null {
  const meter = createLoudnessMeter(rate, channels.length);
  meter.feed(framesOf(channels));
  return meter.finish();
}

/** Highest absolute value of the signal oversampled 4x, as a linear factor (1 = full scale). */
export function truePeak(channels: readonly Float32Array[]): number {
  const meter = createTruePeakMeter(channels.length);
  meter.feed(framesOf(channels));
  return meter.finish();
}

/** The loudest sample of each of `count` equal slices of the track, 0..1, to 3 decimals. */
export function bucketPeaks(channels: readonly Float32Array[], count = PEAK_COUNT): number[] {
  const block = framesOf(channels);
  const meter = createWaveformMeter(block[0]?.length ?? 0, count);
  meter.feed(block);
  return meter.finish();
}

export function analyseAudio(channels: readonly Float32Array[], rate: number): AudioAnalysis {
  const block = framesOf(channels);
  const meter = createAudioMeter({
    rate,
    channels: block.length,
    frames: block[0]?.length ?? 0,
  });
  meter.feed(block);
  return meter.finish();
}
