import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import { PRIMING_FRAMES, readMp3Layout } from "./mp3-frames";

const folder = mkdtempSync(join(tmpdir(), "rivo-mp3-"));
afterAll(() => rmSync(folder, { recursive: true, force: true }));

/** A tone encoded by sox, as the bytes of a file of `extension`. */
export function soxFile(extension: string, rate: number, channels: number, seconds: number) {
  const path = join(folder, `tone.${extension}`);
  execFileSync(
    "sox",
    ["-n", "-r", `${rate}`, "-c", `${channels}`, path, "synth", `${seconds}`].concat([
      "sine",
      "440",
    ]),
  );
  return readFileSync(path);
}

/** An ID3v2 tag of `size` bytes after its header, as a tagger puts before the frames. */
const id3 = (size: number) => {
  const tag = Buffer.alloc(10 + size);
  tag.write("ID3", 0, "ascii");
  tag.writeUInt8(4, 3);
  [21, 14, 7, 0].forEach((shift, i) => tag.writeUInt8((size >> shift) & 0x7f, 6 + i));
  return tag;
};

/** The ID3v1 tag at a file's end. */
const tagAtEnd = () => Buffer.concat([Buffer.from("TAG", "ascii"), Buffer.alloc(125, 0x20)]);

export const reader = (bytes: Uint8Array) => async (offset: number, length: number) =>
  new Uint8Array(bytes.subarray(offset, offset + length)).buffer;

describe("an MP3 cut at its frames", () => {
  it.each([
    { name: "MPEG-1 stereo", rate: 44100, channels: 2, spf: 1152, around: (b: Buffer) => b },
    { name: "MPEG-2 mono", rate: 22050, channels: 1, spf: 576, around: (b: Buffer) => b },
    {
      name: "tagged at both ends",
      rate: 44100,
      channels: 2,
      spf: 1152,
      around: (b: Buffer) => Buffer.concat([id3(5000), b, tagAtEnd()]),
    },
  ])("$name", async ({ rate, channels, spf, around }) => {
    const seconds = 6;
    const bytes = around(soxFile("mp3", rate, channels, seconds));
    const layout = await readMp3Layout(reader(bytes), bytes.length, 40);
    expect(layout?.first).toMatchObject({ rate, channels, samplesPerFrame: spf });
    // The encoder adds about two frames of delay and padding, and one frame of its own notes.
    const frames = (seconds * rate) / spf;
    expect(layout!.frames).toBeGreaterThanOrEqual(frames);
    expect(layout!.frames).toBeLessThan(frames + 4);
    const { pieces } = layout!;
    expect(pieces.length).toBeGreaterThan(5);
    expect(pieces.reduce((sum, piece) => sum + piece.frames, 0)).toBe(layout!.frames);
    pieces.forEach((piece, at) => {
      expect(piece.primingFrames).toBe(at === 0 ? 0 : PRIMING_FRAMES);
      // Each piece's bytes start with a frame and end where the next piece's own frames begin.
      expect([bytes[piece.from], bytes[piece.from + 1]! & 0xe0]).toEqual([0xff, 0xe0]);
      if (at > 0) expect(piece.from).toBeLessThan(pieces[at - 1]!.to);
    });
    expect(pieces.at(-1)!.to).toBeLessThanOrEqual(bytes.length);
  });

  it.each([
    { name: "a FLAC file", bytes: () => soxFile("flac", 44100, 2, 1) },
    { name: "an Ogg Vorbis file", bytes: () => soxFile("ogg", 44100, 2, 1) },
    { name: "an empty file", bytes: () => Buffer.alloc(0) },
  ])("finds no frames in $name", async ({ bytes }) => {
    const file = bytes();
    expect(await readMp3Layout(reader(file), file.length)).toBeNull();
  });
});
