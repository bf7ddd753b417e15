import { describe, expect, it } from "vitest";
import {
  blobSource,
  HEAD_BYTES,
  readLength,
  TAIL_BYTES,
  WALK_PIECE,
  type ByteSource,
} from "./read-length";
import { readFrameHeader, startWalk, walkFrames, walkLength } from "./mp3";
import {
  box,
  cut,
  id3Tag,
  m4aTone,
  mp4File,
  noiseAfter,
  opusTone,
  soxTone,
  timeHeader,
  track,
  withoutFirstFrame,
} from "../../testing/made-audio-files";
import type { LengthVerdict } from "./verdict";

/** A source over the bytes that notes every read. */
function watched(bytes: Buffer) {
  const reads: number[] = [];
  const blob = blobSource(new Blob([new Uint8Array(bytes)]));
  const source: ByteSource = {
    size: blob.size,
    read: async (start, end) => {
      const got = await blob.read(start, end);
      reads.push(got.length);
      return got;
    },
  };
  return { source, reads };
}

const lengthOf = (bytes: Buffer, name = "tone", type = ""): Promise<LengthVerdict> =>
  readLength(watched(bytes).source, name, type);

const seconds = (verdict: LengthVerdict) => (verdict.kind === "exact" ? verdict.seconds : NaN);

/** Making the files runs encoders, which a busy machine can slow down. */
const TOOLS_TIME = 60_000;
const STEREO_44K = ["-r", "44100", "-c", "2"];
const vbrMp3 = () => soxTone("mp3", 7.5, [...STEREO_44K, "-C", "-4.2"]);
/** The bytes of the first frame (the Xing frame) of an MP3 that begins with a frame. */
const firstFrameBytes = (mp3: Buffer) => readFrameHeader(mp3, 0)!.bytes;

describe("the length a file's own bytes give", () => {
  // Within: how far the answer may be from the length asked of the tool. MP3 frames and AAC
  // blocks add the encoder's few milliseconds of lead-in and padding.
  it.each<[string, () => Buffer, string, number, number]>([
    ["WAV, 16-bit stereo", () => soxTone("wav", 7.5, [...STEREO_44K, "-b", "16"]), "", 7.5, 1e-9],
    [
      "WAV, 24-bit mono at 22.05 kHz",
      () => soxTone("wav", 3.5, ["-r", "22050", "-c", "1", "-b", "24"]),
      "",
      3.5,
      1e-9,
    ],
    [
      "WAV, 32-bit float",
      () => soxTone("wav", 2, ["-r", "48000", "-c", "2", "-e", "floating-point"]),
      "",
      2,
      1e-9,
    ],
    ["FLAC", () => soxTone("flac", 7.5, STEREO_44K), "", 7.5, 1e-9],
    [
      "FLAC at 96 kHz, 24-bit",
      () => soxTone("flac", 2.5, ["-r", "96000", "-c", "2", "-b", "24"]),
      "",
      2.5,
      1e-9,
    ],
    // Regression: this very tone was listed as 0:06 by the audio element.
    ["OGG Vorbis, the tone listed as 0:06", () => soxTone("ogg", 30, STEREO_44K), "", 30, 1e-9],
    [
      "OGG Vorbis at 22.05 kHz mono",
      () => soxTone("ogg", 7.5, ["-r", "22050", "-c", "1"]),
      "",
      7.5,
      1e-9,
    ],
    ["Opus (pre-skip, 48 kHz granules)", () => opusTone(7.5), "", 7.5, 1e-9],
    [
      "MP3, constant bitrate, no frame count",
      () => soxTone("mp3", 7.5, STEREO_44K),
      "audio/mpeg",
      7.5,
      0.06,
    ],
    ["MP3, variable bitrate with a frame count", vbrMp3, "audio/mpeg", 7.5, 1e-9],
    [
      "MP3, variable bitrate without a frame count",
      () => {
        const mp3 = vbrMp3();
        return withoutFirstFrame(mp3, firstFrameBytes(mp3));
      },
      "audio/mpeg",
      7.5,
      0.06,
    ],
    [
      "MP3 after an ID3v2 tag, named only by its tag",
      () => Buffer.concat([id3Tag(70_000), soxTone("mp3", 4, STEREO_44K)]),
      "",
      4,
      0.06,
    ],
    [
      "MP3, MPEG-2 at 22.05 kHz mono",
      () => soxTone("mp3", 5, ["-r", "22050", "-c", "1"]),
      "audio/mpeg",
      5,
      0.08,
    ],
    ["M4A (AAC), movie box at the end", () => m4aTone(7.5), "", 7.5, 0.06],
    [
      "MP4, sound track after a video track",
      () =>
        mp4File(
          track("vide", timeHeader("mdhd", 0, 600, 6000)),
          track("soun", timeHeader("mdhd", 0, 44100, 441000 * 3)),
        ),
      "",
      30,
      1e-9,
    ],
    [
      "MP4, 64-bit media header",
      () => mp4File(track("soun", timeHeader("mdhd", 1, 48000, 48000 * 95.5))),
      "",
      95.5,
      1e-9,
    ],
  ])(
    "%s",
    async (_name, make, type, expected, within) => {
      const verdict = await lengthOf(make(), "tone", type);
      expect(verdict.kind).toBe("exact");
      expect(Math.abs(seconds(verdict) - expected)).toBeLessThanOrEqual(within);
    },
    TOOLS_TIME,
  );
});

describe("a damaged file never gives a wrong length", () => {
  it.each<[string, () => Buffer, LengthVerdict["kind"]]>([
    [
      "FLAC cut after a quarter (its header still says the whole)",
      () => cut(soxTone("flac", 8, STEREO_44K), 0.25),
      "doubtful",
    ],
    [
      "FLAC with noise where its last frames were",
      () => noiseAfter(soxTone("flac", 8, STEREO_44K), 0.25),
      "doubtful",
    ],
    [
      "OGG with more noise at its end than the last bytes read",
      () => noiseAfter(soxTone("ogg", 90, STEREO_44K), 0.25),
      "doubtful",
    ],
    [
      "OGG chained: a second stream follows the first",
      () => Buffer.concat([soxTone("ogg", 2, STEREO_44K), soxTone("ogg", 3, STEREO_44K)]),
      "doubtful",
    ],
    [
      "OGG whose first page is damaged",
      () => noiseAfter(soxTone("ogg", 3, STEREO_44K), 0).fill(0x4f, 0, 4),
      "unknown",
    ],
    ["M4A cut before its movie box", () => cut(m4aTone(3), 0.5), "unknown"],
    [
      "MP4 in fragments",
      () => mp4File(box("mvex"), track("soun", timeHeader("mdhd", 0, 1000, 0))),
      "unknown",
    ],
    [
      "WAV whose data chunk lies past the first bytes read",
      () => {
        const wav = soxTone("wav", 1, [...STEREO_44K, "-b", "16"]);
        const list = box("LIST", Buffer.alloc(HEAD_BYTES));
        list.writeUInt32LE(HEAD_BYTES, 4);
        return Buffer.concat([wav.subarray(0, 36), list, wav.subarray(36)]);
      },
      "unknown",
    ],
    ["nothing", () => Buffer.alloc(0), "unknown"],
    ["text under an audio name", () => Buffer.from("not audio at all"), "unknown"],
    ["noise under an MP3 name", () => noiseAfter(Buffer.alloc(50_000), 0), "unknown"],
  ])(
    "%s: %s",
    async (_name, make, kind) => {
      expect((await lengthOf(make(), "tone.mp3", "audio/mpeg")).kind).toBe(kind);
    },
    TOOLS_TIME,
  );

  it.each<[string, () => Buffer, number]>([
    ["WAV cut in half", () => cut(soxTone("wav", 8, [...STEREO_44K, "-b", "16"]), 0.5), 4],
    ["MP3 without a frame count, cut in half", () => cut(soxTone("mp3", 8, STEREO_44K), 0.5), 4],
    ["MP3 whose frame count covers more than the file holds", () => cut(vbrMp3(), 0.5), 3.75],
    ["OGG cut in half", () => cut(soxTone("ogg", 30, STEREO_44K), 0.5), 15],
    [
      "OGG with noise after its first quarter",
      () => noiseAfter(soxTone("ogg", 30, STEREO_44K), 0.25),
      7.5,
    ],
  ])(
    "%s gives what it still holds",
    async (_name, make, held) => {
      const verdict = await lengthOf(make(), "tone.mp3", "audio/mpeg");
      expect(verdict.kind).toBe("exact");
      // What is left plays; never the length the header promised for the whole.
      expect(seconds(verdict)).toBeLessThanOrEqual(held + 0.1);
      expect(seconds(verdict)).toBeGreaterThan(held - 2);
    },
    TOOLS_TIME,
  );
});

describe("what the import reads of a file", () => {
  it.each<[string, () => Buffer, number]>([
    [
      "WAV: the first bytes only",
      () => soxTone("wav", 60, [...STEREO_44K, "-b", "16"]),
      HEAD_BYTES,
    ],
    [
      "FLAC: the first and the last bytes",
      () => soxTone("flac", 60, STEREO_44K),
      HEAD_BYTES + TAIL_BYTES,
    ],
    [
      "OGG: the first and the last bytes",
      () => soxTone("ogg", 90, STEREO_44K),
      HEAD_BYTES + TAIL_BYTES,
    ],
  ])(
    "%s",
    async (_name, make, most) => {
      const bytes = make();
      const { source, reads } = watched(bytes);
      expect((await readLength(source)).kind).toBe("exact");
      expect(reads.reduce((sum, n) => sum + n, 0)).toBeLessThanOrEqual(
        Math.min(most, bytes.length * 2),
      );
    },
    TOOLS_TIME,
  );

  it(
    "walks an MP3's frames in pieces, with the same count as in one go",
    async () => {
      const mp3 = soxTone("mp3", 40, STEREO_44K);
      const { source, reads } = watched(mp3);
      const walked = await readLength(source, "tone.mp3");
      expect(Math.max(...reads)).toBeLessThanOrEqual(WALK_PIECE);
      let walk = startWalk(0);
      while (walk.at < mp3.length)
        walk = walkFrames(walk, mp3.subarray(walk.at, walk.at + 5000), mp3.length);
      expect(walkLength(walk)).toEqual(walked);
      expect(walkLength(walkFrames(startWalk(0), mp3, mp3.length))).toEqual(walked);
    },
    TOOLS_TIME,
  );
});
