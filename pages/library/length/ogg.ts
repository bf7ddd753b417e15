// Ogg Vorbis and Ogg Opus: the granule position of the stream's last page counts its samples, so
// the file's last bytes give its length without decoding. A file cut short ends on its last whole
// page, whose granule is the length that really plays.
import { hasTag, u8, u16le, u32le, u64le, type Bytes } from "./bytes";
import { DOUBTFUL, exact, UNKNOWN, type LengthVerdict } from "./verdict";

const HEADER = 27;
/** The longest a page can be: its header, 255 lacing values and 255 segments of 255 bytes. */
export const LONGEST_PAGE = HEADER + 255 + 255 * 255;

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let crc = n << 24;
  for (let bit = 0; bit < 8; bit++) crc = crc & 0x80000000 ? (crc << 1) ^ 0x04c11db7 : crc << 1;
  return crc >>> 0;
});

interface Page {
  serial: number;
  /** Undefined on a page where no packet ends. */
  granule: number | undefined;
  body: number;
  end: number;
}

/** The page starting at `at`, or null when none is there whole with a matching checksum. */
export function readPage(bytes: Bytes, at: number): Page | null {
  if (!hasTag(bytes, at, "OggS") || bytes[at + 4] !== 0) return null;
  const segments = u8(bytes, at + 26);
  if (segments === undefined) return null;
  const body = at + HEADER + segments;
  if (body > bytes.length) return null;
  let end = body;
  for (let i = 0; i < segments; i++) end += bytes[at + HEADER + i]!;
  if (end > bytes.length) return null;
  let crc = 0;
  for (let i = at; i < end; i++) {
    const byte = i >= at + 22 && i < at + 26 ? 0 : bytes[i]!;
    crc = ((crc << 8) ^ CRC_TABLE[((crc >>> 24) ^ byte) & 0xff]!) >>> 0;
  }
  if (crc !== u32le(bytes, at + 22)) return null;
  const noPacketEnds = u32le(bytes, at + 6) === 0xffffffff && u32le(bytes, at + 10) === 0xffffffff;
  return {
    serial: u32le(bytes, at + 14)!,
    granule: noPacketEnds ? undefined : u64le(bytes, at + 6),
    body,
    end,
  };
}

interface Codec {
  serial: number;
  /** Granules per second. */
  rate: number;
  /** Granules at the start that never play (Opus's pre-skip). */
  skip: number;
}

function readCodec(head: Bytes): Codec | null {
  const first = readPage(head, 0);
  if (!first) return null;
  const at = first.body;
  if (hasTag(head, at, "\x01vorbis")) {
    const rate = u32le(head, at + 12);
    return rate ? { serial: first.serial, rate, skip: 0 } : null;
  }
  if (hasTag(head, at, "OpusHead")) {
    const skip = u16le(head, at + 10);
    // Opus counts granules at 48 kHz whatever rate went in.
    return skip === undefined ? null : { serial: first.serial, rate: 48000, skip };
  }
  return null;
}

/** The length of an Ogg Vorbis or Opus file from its first bytes and its last bytes (`tail`). */
export function oggLength(head: Bytes, tail: Bytes): LengthVerdict {
  const codec = readCodec(head);
  if (!codec) return UNKNOWN;
  for (let at = tail.length - HEADER; at >= 0; at--) {
    if (tail[at] !== 0x4f) continue;
    const page = readPage(tail, at);
    if (!page || page.granule === undefined) continue;
    // Another stream's page last: a chained or multiplexed file, which one number cannot tell.
    if (page.serial !== codec.serial) return DOUBTFUL;
    return exact(Math.max(0, page.granule - codec.skip) / codec.rate);
  }
  return DOUBTFUL;
}
