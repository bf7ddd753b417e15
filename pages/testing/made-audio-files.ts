// Audio files made at test time by the tools a coach's files come from (sox, opusenc, GStreamer),
// and the ways a file reaches the player damaged.
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

function run(command: string, args: string[]): void {
  const made = spawnSync(command, args);
  if (made.status !== 0) throw new Error(`${command}: ${made.error ?? made.stderr.toString()}`);
}

/** Runs `make` with a path in a fresh folder and gives the bytes it wrote there. */
function madeFile(extension: string, make: (path: string, folder: string) => void): Buffer {
  const folder = mkdtempSync(join(tmpdir(), "rivo-length-"));
  try {
    const path = join(folder, `tone.${extension}`);
    make(path, folder);
    return readFileSync(path);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

/** A sine tone written by sox; `options` go before the output (rate, channels, encoding). */
export function soxTone(extension: string, seconds: number, options: string[] = []): Buffer {
  return madeFile(extension, (path) =>
    run("sox", ["-n", ...options, path, "synth", String(seconds), "sine", "660"]),
  );
}

export function opusTone(seconds: number): Buffer {
  return madeFile("opus", (path, folder) => {
    const wav = join(folder, "in.wav");
    run("sox", [
      "-n",
      "-r",
      "48000",
      "-b",
      "16",
      "-c",
      "2",
      wav,
      "synth",
      String(seconds),
      "sine",
      "660",
    ]);
    run("opusenc", ["--quiet", wav, path]);
  });
}

/** AAC in an MP4 whose movie box follows the audio, as GStreamer's muxer writes it. */
export function m4aTone(seconds: number): Buffer {
  const buffers = Math.round((seconds * 44100) / 441);
  return madeFile("m4a", (path) =>
    run("gst-launch-1.0", [
      "-q",
      "audiotestsrc",
      `num-buffers=${buffers}`,
      "samplesperbuffer=441",
      "!",
      "audio/x-raw,rate=44100,channels=2",
      "!",
      "audioconvert",
      "!",
      "avenc_aac",
      "!",
      "mp4mux",
      "!",
      `filesink`,
      `location=${path}`,
    ]),
  );
}

/** The first `fraction` of the file, as a download or copy that stopped early leaves it. */
export const cut = (bytes: Buffer, fraction: number): Buffer =>
  bytes.subarray(0, Math.floor(bytes.length * fraction));

/** The file with everything after `fraction` overwritten by noise. */
export function noiseAfter(bytes: Buffer, fraction: number): Buffer {
  const damaged = Buffer.from(bytes);
  let seed = 11;
  for (let i = Math.floor(bytes.length * fraction); i < damaged.length; i++) {
    seed = (seed * 1103515245 + 12345) & 0x7fffffff;
    damaged[i] = seed >> 16;
  }
  return damaged;
}

/** An MP3 without its first frame: a VBR stream whose Xing frame count is gone. */
export function withoutFirstFrame(mp3: Buffer, frameBytes: number): Buffer {
  return mp3.subarray(frameBytes);
}

/** An ID3v2.3 tag of `size` bytes of padding, as taggers put before the music. */
export function id3Tag(size: number): Buffer {
  const tag = Buffer.alloc(10 + size);
  tag.write("ID3", 0, "ascii");
  tag[3] = 3;
  for (let i = 0; i < 4; i++) tag[9 - i] = (size >> (7 * i)) & 0x7f;
  return tag;
}

/** One MP4 box. */
export function box(type: string, ...parts: Buffer[]): Buffer {
  const body = Buffer.concat(parts);
  const header = Buffer.alloc(8);
  header.writeUInt32BE(8 + body.length, 0);
  header.write(type, 4, "ascii");
  return Buffer.concat([header, body]);
}

/** A media or movie header (mdhd, mvhd) of version 0 or 1. */
export function timeHeader(type: string, version: 0 | 1, scale: number, duration: number): Buffer {
  const body = Buffer.alloc(version === 1 ? 32 : 20);
  body[0] = version;
  const at = version === 1 ? 20 : 12;
  body.writeUInt32BE(scale, at);
  if (version === 1) body.writeBigUInt64BE(BigInt(duration), at + 4);
  else body.writeUInt32BE(duration, at + 4);
  return box(type, body);
}

export function handler(kind: string): Buffer {
  const body = Buffer.alloc(25);
  body.write(kind, 8, "ascii");
  return box("hdlr", body);
}

/** A track of `kind` ("soun", "vide") with its own time scale and duration. */
export const track = (kind: string, mdhd: Buffer): Buffer =>
  box("trak", box("mdia", mdhd, handler(kind)));

/** A whole small MP4: file type, media data, then the movie box with `tracks`. */
export function mp4File(...movie: Buffer[]): Buffer {
  const ftyp = box("ftyp", Buffer.from("M4A \0\0\0\0M4A isom", "latin1"));
  return Buffer.concat([
    ftyp,
    box("mdat", Buffer.alloc(64)),
    box("moov", timeHeader("mvhd", 0, 1000, 1), ...movie),
  ]);
}
