// A PCM WAV file's samples read as blocks of channels, one slice of the file at a time, so only
// one block of its audio is in memory however long the track is.
import type { WavLayout } from "./wav-layout";

/** About a megabyte of the file per block. */
const BLOCK_BYTES = 1 << 20;

type SampleReader = (view: DataView, at: number) => number;

/** Full scale of each encoding is 1, as a decoder would give it. */
function sampleReader(layout: WavLayout): SampleReader {
  if (layout.encoding === "float") return (view, at) => view.getFloat32(at, true);
  switch (layout.bits) {
    case 8:
      return (view, at) => (view.getUint8(at) - 128) / 128;
    case 16:
      return (view, at) => view.getInt16(at, true) / 32768;
    case 24:
      return (view, at) =>
        ((view.getInt8(at + 2) << 16) | (view.getUint8(at + 1) << 8) | view.getUint8(at)) / 8388608;
    default:
      return (view, at) => view.getInt32(at, true) / 2147483648;
  }
}

/** The whole frames in `bytes`, one array per channel. */
export function wavSamples(bytes: ArrayBuffer, layout: WavLayout): Float32Array[] {
  const view = new DataView(bytes);
  const frames = Math.floor(bytes.byteLength / layout.blockAlign);
  const read = sampleReader(layout);
  const width = layout.bits / 8;
  return Array.from({ length: layout.channels }, (_, channel) => {
    const samples = new Float32Array(frames);
    for (let frame = 0, at = channel * width; frame < frames; frame++, at += layout.blockAlign) {
      samples[frame] = read(view, at);
    }
    return samples;
  });
}

/** The file's frames in order, a block at a time, each read from the file only when asked for. */
export async function* wavBlocks(
  file: Blob,
  layout: WavLayout,
  blockBytes = BLOCK_BYTES,
): AsyncGenerator<Float32Array[]> {
  const framesPerBlock = Math.max(1, Math.floor(blockBytes / layout.blockAlign));
  for (let frame = 0; frame < layout.frames; frame += framesPerBlock) {
    const end = Math.min(layout.frames, frame + framesPerBlock);
    const from = layout.dataOffset + frame * layout.blockAlign;
    const bytes = await file.slice(from, layout.dataOffset + end * layout.blockAlign).arrayBuffer();
    yield wavSamples(bytes, layout);
  }
}
