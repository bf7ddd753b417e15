import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import type { AudioShape } from "./audio-meter";
import { measureFile, TooLongToDecode, WHOLE_DECODE_SECONDS, type Decode } from "./measure-file";
import { localHost, type MeterHost } from "./meter-host";
import { mp3Header } from "./mp3-frames";

const folder = mkdtempSync(join(tmpdir(), "rivo-measure-"));
afterAll(() => rmSync(folder, { recursive: true, force: true }));

function soxFile(name: string, ...effects: string[]): Uint8Array {
  const path = join(folder, name);
  execFileSync("sox", ["-n", "-r", "44100", "-c", "2", path, "synth", ...effects]);
  return new Uint8Array(readFileSync(path));
}

const blob = (bytes: Uint8Array) => new Blob([new Uint8Array(bytes)]);

/** A host that measures on this thread and keeps what it was fed. */
function recordingHost() {
  const inner = localHost();
  const fed: Float32Array[][] = [];
  const shapes: AudioShape[] = [];
  const host: MeterHost = {
    ...inner,
    start: (shape) => (shapes.push(shape), inner.start(shape)),
    feed: (channels) => (fed.push(channels.map((c) => c.slice())), inner.feed(channels)),
  };
  return { host, fed, shapes };
}

/**
 * Stands in for the audio engine on an MP3 piece: each frame decodes to its own number in the
 * file (found by its bytes, which a sweep never repeats), so the test sees which frames reached
 * the meter, and in which order.
 */
function frameNumberDecoder(file: Uint8Array) {
  const starts: number[] = [];
  for (let at = 0; at < file.length;) {
    const header = mp3Header(file, at);
    if (!header) break;
    starts.push(at);
    at += header.length;
  }
  const pieces: number[] = [];
  const decode: Decode = async (bytes) => {
    const piece = new Uint8Array(bytes);
    const head = piece.subarray(0, 1024);
    const from = starts.find((start) => head.every((b, i) => file[start + i] === b))!;
    pieces.push(from);
    const frames: number[] = [];
    for (let at = 0; at < piece.length;) {
      const header = mp3Header(piece, at)!;
      frames.push(starts.indexOf(from + at));
      at += header.length;
    }
    const samples = Float32Array.from(frames.flatMap((frame) => new Array(1152).fill(frame)));
    return [samples, samples.slice()];
  };
  return { decode, pieces, frames: starts.length };
}

const refuse: Decode = () => Promise.reject(new Error("no decoder was needed"));

describe("measuring a file by the cheapest path", () => {
  it("reads a WAV without decoding it", async () => {
    const wav = soxFile("tone.wav", "2", "sine", "997", "gain", "-20");
    const analysis = await measureFile(blob(wav), 2, refuse, localHost());
    expect(analysis.loudnessLufs).toBeCloseTo(-20, 0);
    expect(analysis.peaks).toHaveLength(300);
  });

  // Encoding forty seconds of MP3 with sox alone can take seconds on a busy machine.
  it(
    "decodes an MP3 a piece at a time and feeds every frame once, in order",
    { timeout: 60_000 },
    async () => {
      const mp3 = soxFile("sweep.mp3", "40", "sine", "100-8000");
      const engine = frameNumberDecoder(mp3);
      const { host, fed, shapes } = recordingHost();
      await measureFile(blob(mp3), 40, engine.decode, host);
      expect(engine.pieces.length).toBeGreaterThan(1);
      expect(shapes).toEqual([{ rate: 44100, channels: 2, frames: engine.frames * 1152 }]);
      const frameOrder = fed.flatMap(([left]) =>
        Array.from({ length: left!.length / 1152 }, (_, i) => left![i * 1152]),
      );
      expect(frameOrder).toEqual(Array.from({ length: engine.frames }, (_, i) => i));
    },
  );

  it.each([
    { name: "a short FLAC is decoded whole", seconds: 3, decodes: 1 },
    {
      name: "a FLAC too long to decode whole stays unmeasured",
      seconds: WHOLE_DECODE_SECONDS + 1,
      decodes: 0,
    },
  ])("$name", async ({ seconds, decodes }) => {
    const flac = soxFile("tone.flac", "3", "sine", "997", "gain", "-20");
    const asked: number[] = [];
    const decode: Decode = async (bytes, rate) => {
      asked.push(bytes.byteLength);
      return [new Float32Array(rate).fill(0.1), new Float32Array(rate).fill(0.1)];
    };
    const measuring = measureFile(blob(flac), seconds, decode, localHost());
    if (decodes === 0) await expect(measuring).rejects.toBeInstanceOf(TooLongToDecode);
    else expect(new Set((await measuring).peaks)).toEqual(new Set([0.1]));
    expect(asked).toEqual(decodes === 0 ? [] : [flac.length]);
  });
});
