// MP3: a Xing, Info or VBRI header in the first frame counts the frames. Without one the length
// is only known by walking the frames one header to the next: a variable bitrate makes any guess
// from the size wrong. The walk takes the file in pieces, so it never holds more than one piece.
import { hasTag, u16be, u32be, type Bytes } from "./bytes";
import { exact, UNKNOWN, type LengthVerdict } from "./verdict";

const KBPS = {
  v1l1: [0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448],
  v1l2: [0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384],
  v1l3: [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320],
  v2l1: [0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256],
  v2l23: [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160],
};
const RATES = [44100, 48000, 32000];

export interface FrameHeader {
  /** Version, layer and rate bits: frames of one stream share them. */
  kind: number;
  rate: number;
  samples: number;
  bytes: number;
  mono: boolean;
  mpeg1: boolean;
}

export function readFrameHeader(bytes: Bytes, at: number): FrameHeader | null {
  const word = u32be(bytes, at);
  if (word === undefined || word >>> 21 !== 0x7ff) return null;
  const version = (word >>> 19) & 3; // 0: 2.5, 2: 2, 3: 1
  const layer = (word >>> 17) & 3; // 1: III, 2: II, 3: I
  const bitrateIndex = (word >>> 12) & 15;
  const rateIndex = (word >>> 10) & 3;
  if (version === 1 || layer === 0 || bitrateIndex === 0 || bitrateIndex === 15) return null;
  if (rateIndex === 3) return null;
  const mpeg1 = version === 3;
  const rate = RATES[rateIndex]! / (mpeg1 ? 1 : version === 2 ? 2 : 4);
  const table = mpeg1
    ? [KBPS.v1l3, KBPS.v1l2, KBPS.v1l1][layer - 1]!
    : layer === 3
      ? KBPS.v2l1
      : KBPS.v2l23;
  const bitrate = table[bitrateIndex]! * 1000;
  const padding = (word >>> 9) & 1;
  const samples = layer === 3 ? 384 : layer === 2 || mpeg1 ? 1152 : 576;
  const frameBytes =
    layer === 3
      ? (Math.floor((12 * bitrate) / rate) + padding) * 4
      : Math.floor(((samples / 8) * bitrate) / rate) + padding;
  return {
    kind: ((word >>> 17) & 0x0f) * 4 + rateIndex,
    rate,
    samples,
    bytes: frameBytes,
    mono: ((word >>> 6) & 3) === 3,
    mpeg1,
  };
}

/** The first frame of the stream in `head`, searched from `from` on. */
export function firstFrame(head: Bytes, from: number): { at: number; frame: FrameHeader } | null {
  for (let at = from; at + 4 <= head.length; at++) {
    const frame = frameAt(head, at, null, Number.POSITIVE_INFINITY);
    if (frame) return { at, frame };
  }
  return null;
}

/**
 * The length a Xing/Info or VBRI header in the first frame states; null when there is none, or
 * when the file is shorter than the stream the header describes (cut: its frames must be counted).
 */
export function statedLength(head: Bytes, fileSize: number): number | null {
  const found = firstFrame(head, 0);
  if (!found) return null;
  const { at, frame } = found;
  const side = frame.mpeg1 ? (frame.mono ? 17 : 32) : frame.mono ? 9 : 17;
  const xing = at + 4 + side;
  if (hasTag(head, xing, "Xing") || hasTag(head, xing, "Info")) {
    const flags = u32be(head, xing + 4) ?? 0;
    const frames = u32be(head, xing + 8);
    const streamBytes = flags & 2 ? u32be(head, xing + 12) : undefined;
    if (!(flags & 1) || !frames) return null;
    if (streamBytes !== undefined && at + streamBytes > fileSize) return null;
    let samples = frames * frame.samples;
    // The encoder's own tag says how much silence it put before and after the music.
    const tag = xing + 8 + 4 + (flags & 2 ? 4 : 0) + (flags & 4 ? 100 : 0) + (flags & 8 ? 4 : 0);
    if (hasTag(head, tag, "LAME") && tag + 24 <= head.length) {
      const delay = (head[tag + 21]! << 4) | (head[tag + 22]! >> 4);
      const padding = ((head[tag + 22]! & 0x0f) << 8) | head[tag + 23]!;
      if (delay + padding < samples) samples -= delay + padding;
    }
    return samples / frame.rate;
  }
  const vbri = at + 4 + 32;
  if (hasTag(head, vbri, "VBRI") && u16be(head, vbri + 4) === 1) {
    const streamBytes = u32be(head, vbri + 10);
    const frames = u32be(head, vbri + 14);
    if (!frames || (streamBytes !== undefined && at + streamBytes > fileSize)) return null;
    return (frames * frame.samples) / frame.rate;
  }
  return null;
}

/** Where a frame walk stands: `at` is the file offset it goes on from. */
export interface FrameWalk {
  at: number;
  kind: number | null;
  rate: number;
  samples: number;
  frames: number;
}

export const startWalk = (at: number): FrameWalk => ({
  at,
  kind: null,
  rate: 0,
  samples: 0,
  frames: 0,
});

/** A frame of the walk's stream at `at` whose next frame follows, or which ends the file. */
function frameAt(bytes: Bytes, at: number, kind: number | null, left: number): FrameHeader | null {
  const frame = readFrameHeader(bytes, at);
  if (!frame || (kind !== null && frame.kind !== kind)) return null;
  if (frame.bytes === left) return frame;
  const next = readFrameHeader(bytes, at + frame.bytes);
  return next && next.kind === frame.kind ? frame : null;
}

/**
 * Counts the whole frames in `piece`, the file's bytes from `walk.at` on. It stops where a frame
 * and the header after it no longer fit, so the next piece starts there; at the file's end
 * (`fileSize`) nothing is left over. Bytes between frames (tags, damage) are stepped over.
 */
export function walkFrames(walk: FrameWalk, piece: Bytes, fileSize: number): FrameWalk {
  const next = { ...walk };
  const pieceEnd = walk.at + piece.length;
  const atEnd = pieceEnd >= fileSize;
  let at = 0;
  while (at + 4 <= piece.length) {
    const left = fileSize - (walk.at + at);
    const frame = frameAt(piece, at, next.kind, left);
    if (frame) {
      next.kind = frame.kind;
      next.rate = frame.rate;
      next.samples += frame.samples;
      next.frames += 1;
      at += frame.bytes;
      continue;
    }
    // Not enough of this piece to judge the frame here: the next piece starts with it.
    const header = readFrameHeader(piece, at);
    if (!atEnd && header && at + header.bytes + 4 > piece.length) break;
    at += 1;
  }
  next.at = atEnd ? fileSize : walk.at + at;
  return next;
}

/** The walk's answer once it has reached the file's end. */
export function walkLength(walk: FrameWalk): LengthVerdict {
  return walk.frames > 0 && walk.rate > 0 ? exact(walk.samples / walk.rate) : UNKNOWN;
}
