// Reads as little of a file as its format allows to learn its length: the header for WAV and
// M4A, the header and the last pages for FLAC and OGG, and for an MP3 without a frame count its
// frames, piece by piece. No read is larger than a piece, whatever the file's size.
import { flacLength, readStreamInfo } from "./flac";
import { isMp4, mp4Length, readBoxHeader } from "./mp4";
import { firstFrame, startWalk, statedLength, walkFrames, walkLength } from "./mp3";
import { LONGEST_PAGE, oggLength } from "./ogg";
import { exact, UNKNOWN, type LengthVerdict } from "./verdict";
import { wavLength } from "./wav";
import { hasTag, id3v2Size, type Bytes } from "./bytes";

/** A file as ranges of bytes. */
export interface ByteSource {
  readonly size: number;
  /** The bytes of [start, end), end past the file cut to its size. */
  read(start: number, end: number): Promise<Bytes>;
}

export function blobSource(blob: Blob): ByteSource {
  return {
    size: blob.size,
    read: async (start, end) => new Uint8Array(await blob.slice(start, end).arrayBuffer()),
  };
}

export const HEAD_BYTES = 64 * 1024;
/** Two of the longest pages: a cut file's last whole page can start that far from its end. */
export const TAIL_BYTES = 2 * LONGEST_PAGE;
export const WALK_PIECE = 1024 * 1024;
/** A movie box larger than this is no music file's; its length is left to the element. */
export const LARGEST_MOVIE_BOX = 16 * 1024 * 1024;

/** The file's last bytes; a file the head already holds whole is not read again. */
const tailOf = (source: ByteSource, head: Bytes) =>
  head.length === source.size
    ? Promise.resolve(head)
    : source.read(Math.max(0, source.size - TAIL_BYTES), source.size);

async function mp4FromSource(source: ByteSource): Promise<LengthVerdict> {
  for (let at = 0; at + 8 <= source.size;) {
    const header = readBoxHeader(await source.read(at, at + 16), 0);
    if (!header) return UNKNOWN;
    const size = header.size ?? source.size - at;
    if (header.type === "moov") {
      if (size > LARGEST_MOVIE_BOX || at + size > source.size) return UNKNOWN;
      return mp4Length(await source.read(at + header.headerSize, at + size));
    }
    at += size;
  }
  return UNKNOWN;
}

async function mp3FromSource(source: ByteSource, head: Bytes): Promise<LengthVerdict> {
  const stated = statedLength(head, source.size);
  if (stated !== null) return exact(stated);
  let walk = startWalk(0);
  while (walk.at < source.size) {
    const next = walkFrames(walk, await source.read(walk.at, walk.at + WALK_PIECE), source.size);
    // A piece that moves the walk on by nothing would be read again for ever.
    if (next.at <= walk.at) return UNKNOWN;
    walk = next;
  }
  return walkLength(walk);
}

/** The source's bytes from `from` on, as a source of their own. */
function after(source: ByteSource, from: number): ByteSource {
  return {
    size: source.size - from,
    read: (start, end) => source.read(from + start, from + end),
  };
}

/**
 * The length of the audio in `source`. `name` and `type` tell an MP3, which has no mark of its
 * own, from other bytes; an ID3v2 tag (cover art can make it large) is stepped over first.
 */
export async function readLength(source: ByteSource, name = "", type = ""): Promise<LengthVerdict> {
  if (source.size === 0) return UNKNOWN;
  let head = await source.read(0, Math.min(source.size, HEAD_BYTES));
  const tagged = id3v2Size(head);
  if (tagged >= source.size) return UNKNOWN;
  if (tagged > 0) {
    source = after(source, tagged);
    head = await source.read(0, Math.min(source.size, HEAD_BYTES));
  }
  if (hasTag(head, 0, "RIFF")) return wavLength(head, source.size);
  if (hasTag(head, 0, "OggS")) return oggLength(head, await tailOf(source, head));
  if (isMp4(head)) return mp4FromSource(source);
  if (readStreamInfo(head)) return flacLength(head, await tailOf(source, head));
  const named = tagged > 0 || /^audio\/(mpeg|mp3)$/i.test(type) || /\.mp3$/i.test(name);
  if (named && firstFrame(head, 0)) return mp3FromSource(source, head);
  return UNKNOWN;
}

/** The length of a picked or dropped file, from its own bytes. */
export const readFileLength = (file: File): Promise<LengthVerdict> =>
  readLength(blobSource(file), file.name, file.type);
