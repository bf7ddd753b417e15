// FLAC: STREAMINFO states the total samples. A file cut short or damaged still states the whole,
// so the total is believed only when the tail holds the last frame, ending on that very sample.
import { hasTag, u8, u16be, u24be, u32be, type Bytes } from "./bytes";
import { DOUBTFUL, exact, UNKNOWN, type LengthVerdict } from "./verdict";

export interface StreamInfo {
  maxBlock: number;
  rate: number;
  totalSamples: number;
}

export function readStreamInfo(head: Bytes): StreamInfo | null {
  if (!hasTag(head, 0, "fLaC")) return null;
  const block = 4;
  // STREAMINFO is always the first metadata block.
  if (((u8(head, block) ?? 0xff) & 0x7f) !== 0 || u24be(head, block + 1) !== 34) return null;
  const info = block + 4;
  const maxBlock = u16be(head, info + 2);
  const packed = u32be(head, info + 10);
  const low = u32be(head, info + 14);
  if (maxBlock === undefined || packed === undefined || low === undefined) return null;
  const rate = packed >>> 12;
  const totalSamples = (packed & 0x0f) * 2 ** 32 + low;
  return rate > 0 ? { maxBlock, rate, totalSamples } : null;
}

function crc8(bytes: Bytes, from: number, to: number): number {
  let crc = 0;
  for (let i = from; i < to; i++) {
    crc ^= bytes[i]!;
    for (let bit = 0; bit < 8; bit++) crc = crc & 0x80 ? ((crc << 1) ^ 0x07) & 0xff : crc << 1;
  }
  return crc;
}

/** The coded frame or sample number of a frame header: up to 7 bytes, UTF-8 style. */
function codedNumber(bytes: Bytes, at: number): { value: number; next: number } | null {
  const first = u8(bytes, at);
  if (first === undefined) return null;
  let ones = 0;
  while (ones < 8 && first & (0x80 >> ones)) ones++;
  if (ones === 1 || ones === 8) return null;
  const count = ones === 0 ? 0 : ones - 1;
  let value = first & (0xff >> (ones + 1));
  for (let i = 1; i <= count; i++) {
    const next = u8(bytes, at + i);
    if (next === undefined || (next & 0xc0) !== 0x80) return null;
    value = value * 64 + (next & 0x3f);
  }
  return { value, next: at + count + 1 };
}

function blockSize(code: number, bytes: Bytes, at: number): { size: number; next: number } | null {
  if (code === 1) return { size: 192, next: at };
  if (code >= 2 && code <= 5) return { size: 576 << (code - 2), next: at };
  if (code >= 8) return { size: 256 << (code - 8), next: at };
  if (code === 6) {
    const size = u8(bytes, at);
    return size === undefined ? null : { size: size + 1, next: at + 1 };
  }
  if (code === 7) {
    const size = u16be(bytes, at);
    return size === undefined ? null : { size: size + 1, next: at + 2 };
  }
  return null;
}

/** The samples a frame header at `at` covers, or null when no valid header is there. */
export function frameSpan(
  bytes: Bytes,
  at: number,
  info: StreamInfo,
): { first: number; end: number } | null {
  const sync = u16be(bytes, at);
  const codes = u8(bytes, at + 2);
  const layout = u8(bytes, at + 3);
  if (sync === undefined || codes === undefined || layout === undefined) return null;
  if ((sync & 0xfffe) !== 0xfff8 || (layout & 1) !== 0 || layout >> 4 > 10) return null;
  const rateCode = codes & 0x0f;
  if (rateCode === 15 || ((layout >> 1) & 7) === 3) return null;
  const number = codedNumber(bytes, at + 4);
  if (!number) return null;
  const block = blockSize(codes >> 4, bytes, number.next);
  if (!block) return null;
  const rateBytes = rateCode === 12 ? 1 : rateCode === 13 || rateCode === 14 ? 2 : 0;
  const crcAt = block.next + rateBytes;
  if (u8(bytes, crcAt) !== crc8(bytes, at, crcAt)) return null;
  const variable = (sync & 1) === 1;
  const first = variable ? number.value : number.value * info.maxBlock;
  return { first, end: first + block.size };
}

/** The length of a FLAC file from its first bytes and its last bytes (`tail`). */
export function flacLength(head: Bytes, tail: Bytes): LengthVerdict {
  const info = readStreamInfo(head);
  if (!info) return UNKNOWN;
  if (info.totalSamples === 0) return DOUBTFUL;
  for (let at = tail.length - 6; at >= 0; at--) {
    if (tail[at] !== 0xff) continue;
    const span = frameSpan(tail, at, info);
    if (span && span.end === info.totalSamples && span.first < span.end) {
      return exact(info.totalSamples / info.rate);
    }
  }
  return DOUBTFUL;
}
