// M4A (MP4): the movie box holds each track's duration in its own time scale. It may sit at the
// end of the file, so the boxes are walked by their headers; only the movie box is read whole.
import { hasTag, u32be, u64be, u8, type Bytes } from "./bytes";
import { exact, UNKNOWN, type LengthVerdict } from "./verdict";

export interface BoxHeader {
  type: string;
  /** Bytes of the whole box, header included; null when it runs to the end of the file. */
  size: number | null;
  headerSize: number;
}

/** The box header at `at`, or null when the bytes there cannot be one. */
export function readBoxHeader(bytes: Bytes, at: number): BoxHeader | null {
  const size32 = u32be(bytes, at);
  if (size32 === undefined || at + 8 > bytes.length) return null;
  const type = String.fromCharCode(...bytes.subarray(at + 4, at + 8));
  if (!/^[\x20-\x7e]{4}$/.test(type)) return null;
  if (size32 === 0) return { type, size: null, headerSize: 8 };
  if (size32 === 1) {
    const size64 = u64be(bytes, at + 8);
    return size64 !== undefined && size64 >= 16 ? { type, size: size64, headerSize: 16 } : null;
  }
  return size32 >= 8 ? { type, size: size32, headerSize: 8 } : null;
}

/** The boxes directly inside bytes[from, to), each with where its contents start and end. */
function* children(bytes: Bytes, from: number, to: number) {
  for (let at = from; at + 8 <= to;) {
    const header = readBoxHeader(bytes, at);
    if (!header) return;
    const end = header.size === null ? to : at + header.size;
    if (end > to) return;
    yield { type: header.type, body: at + header.headerSize, end };
    at = end;
  }
}

const child = (bytes: Bytes, from: number, to: number, type: string) =>
  [...children(bytes, from, to)].find((box) => box.type === type);

/** Time scale and duration of a movie (mvhd) or media (mdhd) header. */
function timing(bytes: Bytes, body: number): { scale: number; duration: number } | null {
  const version = u8(bytes, body);
  const scale = u32be(bytes, body + (version === 1 ? 20 : 12));
  const duration = version === 1 ? u64be(bytes, body + 24) : u32be(bytes, body + 16);
  // All ones means "unknown" (a file still being written, or split in fragments).
  if (!scale || !duration || duration === 0xffffffff) return null;
  return { scale, duration };
}

/** The length of the first sound track of a movie box's contents (`moov`, header excluded). */
export function mp4Length(moov: Bytes): LengthVerdict {
  if (child(moov, 0, moov.length, "mvex")) return UNKNOWN;
  for (const trak of children(moov, 0, moov.length)) {
    if (trak.type !== "trak") continue;
    const mdia = child(moov, trak.body, trak.end, "mdia");
    if (!mdia) continue;
    const hdlr = child(moov, mdia.body, mdia.end, "hdlr");
    if (!hdlr || !hasTag(moov, hdlr.body + 8, "soun")) continue;
    const mdhd = child(moov, mdia.body, mdia.end, "mdhd");
    const media = mdhd && timing(moov, mdhd.body);
    return media ? exact(media.duration / media.scale) : UNKNOWN;
  }
  return UNKNOWN;
}

/** True when the file starts like an MP4 (a file-type box first). */
export const isMp4 = (head: Bytes): boolean => hasTag(head, 4, "ftyp");
