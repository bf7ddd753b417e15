// How a track's file is measured, cheapest path first, so that no file is ever decoded whole
// unless it is small: PCM WAV is read in slices by the host; MP3 is decoded a piece at a time, cut
// at frame boundaries; other formats (FLAC, OGG, M4A), which cannot be cut without a demuxer, are
// decoded whole only when short, and are otherwise left unmeasured, to play at unity gain.
import type { AudioAnalysis } from "./audio-meter";
import type { MeterHost } from "./meter-host";
import { readMp3Layout, type Mp3Layout } from "./mp3-frames";

/** Decodes a whole encoded file, or a piece of one, to channels at `rate`. */
export type Decode = (bytes: ArrayBuffer, rate: number) => Promise<Float32Array[]>;

/** Most music is at this rate, so a whole decode rarely has to resample. */
const WHOLE_DECODE_RATE = 44100;
/** Decoded whole, a track this short takes at most about 200 MB as stereo samples. */
export const WHOLE_DECODE_SECONDS = 10 * 60;
export const WHOLE_DECODE_BYTES = 64 * 1024 * 1024;

export class TooLongToDecode extends Error {
  constructor() {
    super("Too long to decode whole, and its format cannot be cut into pieces");
  }
}

async function measureMp3(
  file: Blob,
  layout: Mp3Layout,
  decode: Decode,
  host: MeterHost,
): Promise<AudioAnalysis> {
  const { rate, channels, samplesPerFrame } = layout.first;
  await host.start({ rate, channels, frames: layout.frames * samplesPerFrame });
  // The next piece decodes while the host measures the one before, and no more is held.
  let measuring = Promise.resolve();
  for (const piece of layout.pieces) {
    const decoded = await decode(await file.slice(piece.from, piece.to).arrayBuffer(), rate);
    if (decoded.length !== channels) throw new Error("A piece decoded to other channels");
    // What the priming frames decoded to belongs to the piece before; decoders differ in how much
    // of it they give, so the piece's own frames are counted from the end.
    const own = piece.frames * samplesPerFrame;
    const kept = decoded.map((samples) => samples.subarray(Math.max(0, samples.length - own)));
    await measuring;
    measuring = host.feed(kept);
  }
  await measuring;
  return host.finish();
}

export async function measureFile(
  file: Blob,
  seconds: number,
  decode: Decode,
  host: MeterHost,
): Promise<AudioAnalysis> {
  const wav = await host.measureWav(file);
  if (wav) return wav;
  const read = (offset: number, length: number) =>
    file.slice(offset, offset + length).arrayBuffer();
  const mp3 = await readMp3Layout(read, file.size);
  if (mp3) return measureMp3(file, mp3, decode, host);
  if (file.size > WHOLE_DECODE_BYTES || seconds > WHOLE_DECODE_SECONDS) throw new TooLongToDecode();
  const channels = await decode(await file.arrayBuffer(), WHOLE_DECODE_RATE);
  await host.start({
    rate: WHOLE_DECODE_RATE,
    channels: channels.length,
    frames: channels[0]?.length ?? 0,
  });
  await host.feed(channels);
  return host.finish();
}
