// Where a PCM WAV file keeps its samples and how they are written, read from its chunk headers
// alone, so a file of any size can be measured from slices of its bytes without a decoder.

export interface WavLayout {
  channels: number;
  rate: number;
  encoding: "int" | "float";
  /** Bits each sample takes in the file (8, 16, 24 or 32). */
  bits: number;
  /** Bytes of one frame: a sample of every channel. */
  blockAlign: number;
  /** Where the first frame starts in the file. */
  dataOffset: number;
  /** Whole frames that the file really holds. */
  frames: number;
}

/** Reads `length` bytes at `offset` of the file (fewer at its end). */
export type ReadBytes = (offset: number, length: number) => Promise<ArrayBuffer>;

const FORMAT_PCM = 1;
const FORMAT_FLOAT = 3;
const FORMAT_EXTENSIBLE = 0xfffe;
/** The sub-format GUID after its first two bytes, which carry the format's code. */
const GUID_TAIL = [0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71];

const tag = (view: DataView, at: number) =>
  String.fromCharCode(...new Uint8Array(view.buffer, view.byteOffset + at, 4));

interface Format {
  channels: number;
  rate: number;
  encoding: "int" | "float";
  bits: number;
  blockAlign: number;
}

function readFormat(view: DataView): Format | null {
  if (view.byteLength < 16) return null;
  let code = view.getUint16(0, true);
  const channels = view.getUint16(2, true);
  const rate = view.getUint32(4, true);
  const blockAlign = view.getUint16(12, true);
  const bits = view.getUint16(14, true);
  if (code === FORMAT_EXTENSIBLE) {
    if (view.byteLength < 40) return null;
    const tail = new Uint8Array(view.buffer, view.byteOffset + 26, GUID_TAIL.length);
    if (!GUID_TAIL.every((byte, at) => tail[at] === byte)) return null;
    code = view.getUint16(24, true);
  }
  const encoding = code === FORMAT_PCM ? "int" : code === FORMAT_FLOAT ? "float" : null;
  const known = encoding === "int" ? [8, 16, 24, 32].includes(bits) : bits === 32;
  if (!encoding || !known || channels === 0 || rate === 0) return null;
  if (blockAlign !== (channels * bits) / 8) return null;
  return { channels, rate, encoding, bits, blockAlign };
}

/** The layout of a PCM WAV file of `size` bytes; null for anything else (left to a decoder). */
export async function readWavLayout(read: ReadBytes, size: number): Promise<WavLayout | null> {
  const head = new DataView(await read(0, 12));
  if (head.byteLength < 12 || tag(head, 0) !== "RIFF" || tag(head, 8) !== "WAVE") return null;
  let format: Format | null = null;
  for (let at = 12; at + 8 <= size;) {
    const chunk = new DataView(await read(at, 8));
    if (chunk.byteLength < 8) return null;
    const id = tag(chunk, 0);
    const length = chunk.getUint32(4, true);
    if (id === "fmt ") {
      format = readFormat(new DataView(await read(at + 8, Math.min(length, 64))));
      if (!format) return null;
    } else if (id === "data") {
      if (!format) return null;
      const dataOffset = at + 8;
      // Writers that stream set the length to zero or its largest value; the file's end decides.
      const stated = length === 0 || length === 0xffffffff ? Infinity : length;
      const bytes = Math.min(stated, size - dataOffset);
      return { ...format, dataOffset, frames: Math.floor(bytes / format.blockAlign) };
    }
    // Chunks of odd length are followed by one byte of padding.
    at += 8 + length + (length % 2);
  }
  return null;
}
