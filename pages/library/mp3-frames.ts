// An MP3 file cut into pieces at frame boundaries, so each piece can be decoded on its own and a
// long track never has to be decoded whole. Only the frame headers are read here.
import type { ReadBytes } from "./wav-layout";

export interface Mp3Header {
  rate: number;
  channels: number;
  /** Samples of each channel that one frame decodes to. */
  samplesPerFrame: number;
  /** Bytes of the frame, header included. */
  length: number;
}

const BITRATES_V1 = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320];
const BITRATES_V2 = [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160];
const RATES_V1 = [44100, 48000, 32000];

/** The Layer III frame header at `at`; null when there is none. */
export function mp3Header(bytes: Uint8Array, at: number): Mp3Header | null {
  if (at + 4 > bytes.length) return null;
  const [b0, b1, b2, b3] = [bytes[at]!, bytes[at + 1]!, bytes[at + 2]!, bytes[at + 3]!];
  if (b0 !== 0xff || (b1 & 0xe0) !== 0xe0) return null;
  const version = (b1 >> 3) & 3; // 0: MPEG 2.5, 2: MPEG 2, 3: MPEG 1
  const layer = (b1 >> 1) & 3; // 1: Layer III
  const bitrateIndex = b2 >> 4;
  const rateIndex = (b2 >> 2) & 3;
  if (version === 1 || layer !== 1 || bitrateIndex === 0 || bitrateIndex === 15) return null;
  if (rateIndex === 3) return null;
  const mpeg1 = version === 3;
  const rate = RATES_V1[rateIndex]! / (mpeg1 ? 1 : version === 2 ? 2 : 4);
  const bitrate = (mpeg1 ? BITRATES_V1 : BITRATES_V2)[bitrateIndex]! * 1000;
  const padding = (b2 >> 1) & 1;
  const samplesPerFrame = mpeg1 ? 1152 : 576;
  const length = Math.floor(((samplesPerFrame / 8) * bitrate) / rate) + padding;
  return { rate, channels: b3 >> 6 === 3 ? 1 : 2, samplesPerFrame, length };
}

/** Bytes of the ID3v2 tag at the file's start (none: 0). */
function tagLength(bytes: Uint8Array): number {
  if (bytes.length < 10 || String.fromCharCode(bytes[0]!, bytes[1]!, bytes[2]!) !== "ID3") return 0;
  const size = ((bytes[6]! << 21) | (bytes[7]! << 14) | (bytes[8]! << 7) | bytes[9]!) >>> 0;
  const footer = bytes[5]! & 0x10 ? 10 : 0;
  return 10 + size + footer;
}

/** A frame that the next one follows with the same rate: not a chance match in other data. */
function confirmedFrame(bytes: Uint8Array, at: number): Mp3Header | null {
  const header = mp3Header(bytes, at);
  if (!header) return null;
  const next = mp3Header(bytes, at + header.length);
  if (at + header.length + 4 > bytes.length) return header;
  return next && next.rate === header.rate ? header : null;
}

export interface Mp3Piece {
  /** Bytes to decode, starting some frames early: a frame may borrow bits from those before. */
  from: number;
  to: number;
  /** Frames at the start that only prime the decoder; their sound belongs to the piece before. */
  primingFrames: number;
  frames: number;
}

export interface Mp3Layout {
  first: Mp3Header;
  frames: number;
  pieces: Mp3Piece[];
}

/** Frames decoded again at the start of each piece, covering the bits a frame may borrow. */
export const PRIMING_FRAMES = 4;
const WINDOW = 1 << 20;
/** How far past the tag the first frame may start. */
const SEARCH = 4096;

/** About 30 s of audio at 44.1 kHz: some 10 MB once decoded to stereo samples. */
const PIECE_FRAMES = 1200;

/**
 * Walks every frame header of the file, a window at a time, and cuts it into pieces of
 * `pieceFrames` frames. Null when no frame is found at its start (not an MP3 this can cut).
 */
export async function readMp3Layout(
  read: ReadBytes,
  size: number,
  pieceFrames = PIECE_FRAMES,
): Promise<Mp3Layout | null> {
  let at = tagLength(new Uint8Array(await read(0, 10)));
  const searchFrom = at;
  let windowStart = at;
  let window = new Uint8Array(await read(windowStart, WINDOW));
  let first: Mp3Header | null = null;
  const pieces: Mp3Piece[] = [];
  /** Where the frames of the piece under way, and the few before it, start. */
  let starts: number[] = [];
  let pieceFirst = 0;
  let frames = 0;
  const endPiece = (to: number) => {
    const priming = Math.min(pieceFirst, PRIMING_FRAMES);
    const count = starts.length - pieceFirst;
    if (count > 0)
      pieces.push({
        from: starts[pieceFirst - priming]!,
        to,
        primingFrames: priming,
        frames: count,
      });
    starts = starts.slice(-PRIMING_FRAMES);
    pieceFirst = starts.length;
  };
  while (at + 4 <= size) {
    if (at + 8 > windowStart + window.length) {
      windowStart = at;
      window = new Uint8Array(await read(windowStart, WINDOW));
    }
    const header: Mp3Header | null = (first ? mp3Header : confirmedFrame)(window, at - windowStart);
    if (!header || (first && header.rate !== first.rate)) {
      // The first frame is looked for only near the start; later, damage or a closing tag ends it.
      if (first || at - searchFrom > SEARCH) break;
      at += 1;
      continue;
    }
    if (at + header.length > size) break;
    first ??= header;
    starts.push(at);
    frames += 1;
    at += header.length;
    if (starts.length - pieceFirst === pieceFrames) endPiece(at);
  }
  if (!first) return null;
  endPiece(at);
  return { first, frames, pieces };
}
