import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import { wavBlocks } from "./wav-blocks";
import { readWavLayout, type WavLayout } from "./wav-layout";

const folder = mkdtempSync(join(tmpdir(), "rivo-wav-"));
afterAll(() => rmSync(folder, { recursive: true, force: true }));

const RATE = 8000;

/** A chord as sox writes it in `format`, and the same chord as 32-bit floats straight from sox. */
function soxTone(channels: number, format: string[]): { wav: Buffer; reference: Float32Array } {
  const source = join(folder, "source.wav");
  const wav = join(folder, "tone.wav");
  const raw = join(folder, "tone.raw");
  execFileSync(
    "sox",
    ["-n", "-r", `${RATE}`, "-c", `${channels}`, "-b", "32"]
      .concat(["-e", "floating-point", source, "synth", "0.3", "sine", "440", "sine", "660"])
      .concat(["gain", "-3"]),
  );
  // No dither, so each sample is the source rounded to the format.
  execFileSync("sox", ["-D", source, ...format, wav]);
  execFileSync("sox", [wav, "-t", "raw", "-e", "floating-point", "-b", "32", raw]);
  const bytes = readFileSync(raw);
  const reference = new Float32Array(bytes.buffer, bytes.byteOffset, bytes.length / 4);
  return { wav: readFileSync(wav), reference };
}

const reader = (bytes: Uint8Array) => async (offset: number, length: number) =>
  new Uint8Array(bytes.subarray(offset, offset + length)).buffer;

const layoutOf = (bytes: Uint8Array) => readWavLayout(reader(bytes), bytes.length);

async function samplesOf(bytes: Uint8Array, layout: WavLayout): Promise<Float32Array[]> {
  const channels = Array.from({ length: layout.channels }, () => [] as number[]);
  // Small slices of an odd size, so every track spans many of them.
  for await (const block of wavBlocks(new Blob([new Uint8Array(bytes)]), layout, 333)) {
    block.forEach((samples, channel) => channels[channel]!.push(...samples));
  }
  return channels.map((samples) => Float32Array.from(samples));
}

describe("PCM WAV read without a decoder", () => {
  it.each([
    { name: "8-bit mono", channels: 1, format: ["-b", "8", "-e", "unsigned-integer"], tag: 1 },
    { name: "16-bit stereo", channels: 2, format: ["-b", "16", "-e", "signed-integer"], tag: 1 },
    {
      name: "16-bit, three channels",
      channels: 3,
      format: ["-b", "16", "-e", "signed-integer"],
      tag: 0xfffe,
    },
    {
      name: "24-bit stereo",
      channels: 2,
      format: ["-b", "24", "-e", "signed-integer"],
      tag: 0xfffe,
    },
    {
      name: "24-bit plain header",
      channels: 2,
      format: ["-t", "wavpcm", "-b", "24", "-e", "signed-integer"],
      tag: 1,
    },
    {
      name: "32-bit integer",
      channels: 2,
      format: ["-b", "32", "-e", "signed-integer"],
      tag: 0xfffe,
    },
    {
      name: "32-bit float, after a fact chunk",
      channels: 1,
      format: ["-b", "32", "-e", "floating-point"],
      tag: 3,
    },
  ])("$name: as sox reads it", async ({ channels, format, tag }) => {
    const { wav, reference } = soxTone(channels, format);
    expect(wav.readUInt16LE(20)).toBe(tag);
    const layout = await layoutOf(wav);
    expect(layout).toMatchObject({ channels, rate: RATE, frames: 0.3 * RATE });
    const samples = await samplesOf(wav, layout!);
    // sox gives back the file's own values, so they agree to a float's precision.
    let worst = 0;
    samples.forEach((channel, c) =>
      channel.forEach((value, frame) => {
        worst = Math.max(worst, Math.abs(value - reference[frame * channels + c]!));
      }),
    );
    expect(worst).toBeLessThan(1e-6);
    expect(Math.max(...samples[0]!.map(Math.abs))).toBeGreaterThan(0.5);
  });
});

/** A 16-bit mono WAV written by hand: `chunks` go between the format and the samples. */
function handMade(options: { frames: number; dataLength?: number; chunks?: Buffer[] }): Buffer {
  const format = Buffer.alloc(24);
  format.write("fmt ", 0, "ascii");
  format.writeUInt32LE(16, 4);
  format.writeUInt16LE(1, 8);
  format.writeUInt16LE(1, 10);
  format.writeUInt32LE(RATE, 12);
  format.writeUInt32LE(RATE * 2, 16);
  format.writeUInt16LE(2, 20);
  format.writeUInt16LE(16, 22);
  const samples = Buffer.alloc(options.frames * 2);
  for (let i = 0; i < options.frames; i++) samples.writeInt16LE(i * 100, i * 2);
  const data = Buffer.alloc(8);
  data.write("data", 0, "ascii");
  data.writeUInt32LE(options.dataLength ?? samples.length, 4);
  const body = Buffer.concat([format, ...(options.chunks ?? []), data, samples]);
  const riff = Buffer.alloc(12);
  riff.write("RIFF", 0, "ascii");
  riff.writeUInt32LE(body.length + 4, 4);
  riff.write("WAVE", 8, "ascii");
  return Buffer.concat([riff, body]);
}

const chunk = (id: string, length: number) => {
  const bytes = Buffer.alloc(8 + length + (length % 2), 0x55);
  bytes.write(id, 0, "ascii");
  bytes.writeUInt32LE(length, 4);
  return bytes;
};

describe("the layout of damaged and unusual files", () => {
  it.each([
    {
      name: "a chunk of odd length before the samples",
      file: () => handMade({ frames: 10, chunks: [chunk("LIST", 5)] }),
      frames: 10,
    },
    {
      name: "a file cut short keeps the frames it holds",
      file: () => handMade({ frames: 10, dataLength: 4000 }),
      frames: 10,
    },
    {
      name: "a streamed file's zero length reaches the end",
      file: () => handMade({ frames: 7, dataLength: 0 }),
      frames: 7,
    },
    {
      name: "half a frame at the end is left out",
      file: () => Buffer.concat([handMade({ frames: 4 }), Buffer.from([1])]),
      frames: 4,
    },
  ])("$name", async ({ file, frames }) => {
    const bytes = file();
    const layout = await layoutOf(bytes);
    expect(layout?.frames).toBe(frames);
    const [samples] = await samplesOf(bytes, layout!);
    expect(Array.from(samples!, (value) => Math.round(value * 32768))).toEqual(
      Array.from({ length: frames }, (_, i) => i * 100),
    );
  });

  it.each([
    { name: "A-law, which needs a decoder", file: () => soxTone(1, ["-e", "a-law"]).wav },
    { name: "not a RIFF file", file: () => Buffer.from("ID3\u0004\u0000 not a wave at all") },
    {
      name: "samples before their format",
      file: () => Buffer.concat([handMade({ frames: 2 }).subarray(0, 12), chunk("data", 4)]),
    },
    { name: "an empty file", file: () => Buffer.alloc(0) },
  ])("$name is left to a decoder", async ({ file }) => {
    expect(await layoutOf(file())).toBeNull();
  });
});
