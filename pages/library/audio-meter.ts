// Everything a track's audio is measured for, fed block by block, so a track is measured while it
// is read and its decoded audio never has to be held whole.
import { createLoudnessMeter } from "./loudness-meter";
import { createTruePeakMeter } from "./true-peak-meter";
import { createSilenceMeter, type SilentStretch } from "./silence-meter";
import { createWaveformMeter } from "./waveform-meter";

/** What a track's audio measured; stored with the track. */
export interface AudioAnalysis {
  /** Integrated loudness, LUFS; null for silence. */
  loudnessLufs: number | null;
  /** True peak, dBTP; null for silence. */
  truePeakDbtp: number | null;
  /** Bucket peaks across the track, 0..1. */
  peaks: number[];
  /** Where the file stays silent, in seconds; tracks measured before this was kept lack it. */
  silentStretches?: SilentStretch[];
}

export interface AudioShape {
  rate: number;
  channels: number;
  /** The track's length in frames, as far as it is known before reading (the waveform's slices). */
  frames: number;
}

export interface AudioMeter {
  /** One block of every channel, all of the same length; the caller may reuse the arrays after. */
  feed(channels: readonly Float32Array[]): void;
  finish(): AudioAnalysis;
}

export const toDecibels = (linear: number) => 20 * Math.log10(linear);

const hundredths = (value: number) => Math.round(value * 100) / 100;

export function createAudioMeter(shape: AudioShape): AudioMeter {
  const loudness = createLoudnessMeter(shape.rate, shape.channels);
  const truePeak = createTruePeakMeter(shape.channels);
  const waveform = createWaveformMeter(shape.frames);
  const silence = createSilenceMeter(shape.rate);
  return {
    feed(channels) {
      if (channels.length !== shape.channels) throw new Error("A block lacks a channel");
      loudness.feed(channels);
      truePeak.feed(channels);
      waveform.feed(channels);
      silence.feed(channels);
    },
    finish() {
      const lufs = loudness.finish();
      const peak = truePeak.finish();
      return {
        loudnessLufs: lufs === null ? null : hundredths(lufs),
        truePeakDbtp: peak > 0 ? hundredths(toDecibels(peak)) : null,
        peaks: waveform.finish(),
        silentStretches: silence.finish(),
      };
    },
  };
}
