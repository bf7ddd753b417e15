// WAV: the length is the sample frames of the data chunk at the format's block size. A file cut
// short holds fewer bytes than its data chunk declares; what it holds is what plays.
import { hasTag, u16le, u32le, type Bytes } from "./bytes";
import { exact, UNKNOWN, type LengthVerdict } from "./verdict";

/** Formats whose bytes per second are fixed: PCM, float, A-law, µ-law. */
const FIXED_RATE_FORMATS = new Set([1, 3, 6, 7]);
const EXTENSIBLE = 0xfffe;

interface Format {
  rate: number;
  blockAlign: number;
}

function readFormat(head: Bytes, at: number): Format | null {
  let code = u16le(head, at);
  const rate = u32le(head, at + 4);
  const blockAlign = u16le(head, at + 12);
  // An extensible header names its real format in the first two bytes of its sub-format.
  if (code === EXTENSIBLE) code = u16le(head, at + 24);
  if (code === undefined || !FIXED_RATE_FORMATS.has(code)) return null;
  if (!rate || !blockAlign) return null;
  return { rate, blockAlign };
}

/** The length of a WAV file from its first bytes (`head`) and its size on disk. */
export function wavLength(head: Bytes, fileSize: number): LengthVerdict {
  if (!hasTag(head, 0, "RIFF") || !hasTag(head, 8, "WAVE")) return UNKNOWN;
  let format: Format | null = null;
  let at = 12;
  for (;;) {
    const size = u32le(head, at + 4);
    // The data chunk lies beyond the bytes read: the element's answer stands.
    if (size === undefined) return UNKNOWN;
    const body = at + 8;
    if (hasTag(head, at, "fmt ")) {
      format = readFormat(head, body);
      if (!format) return UNKNOWN;
    } else if (hasTag(head, at, "data")) {
      if (!format) return UNKNOWN;
      const held = Math.max(0, fileSize - body);
      // Streaming writers leave the size at 0 or all ones until they finish.
      const declared = size === 0 || size === 0xffffffff ? held : size;
      const frames = Math.floor(Math.min(declared, held) / format.blockAlign);
      return exact(frames / format.rate);
    }
    at = body + size + (size & 1);
  }
}
