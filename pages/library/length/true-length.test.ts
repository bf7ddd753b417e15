import { describe, expect, it } from "vitest";
import { createLimiter } from "../limiter";
import { unreadableFile } from "../../testing/library-fakes";
import { cut, soxTone } from "../../testing/made-audio-files";
import { trueLength } from "./true-length";

const STEREO_44K = ["-r", "44100", "-c", "2"];
const TOOLS_TIME = 60_000;

const fileOf = (bytes: Buffer, name: string, type = "") =>
  new File([new Uint8Array(bytes)], name, { type });

describe("the length a track lands with", () => {
  it.each<[string, () => File, number | Error, number | null, number]>([
    // Regression: the audio element listed this tone as 0:06.
    [
      "an OGG, from its last page",
      () => fileOf(soxTone("ogg", 30, STEREO_44K), "r3.ogg"),
      99,
      30,
      0,
    ],
    [
      "a cut FLAC, from a decode",
      () => fileOf(cut(soxTone("flac", 8, STEREO_44K), 0.25), "cut.flac"),
      2.1,
      2.1,
      1,
    ],
    [
      "a cut FLAC that cannot be decoded: none",
      () => fileOf(cut(soxTone("flac", 8, STEREO_44K), 0.25), "cut.flac"),
      new Error("no"),
      null,
      1,
    ],
    [
      "a cut FLAC that decodes to nothing: none",
      () => fileOf(cut(soxTone("flac", 8, STEREO_44K), 0.25), "cut.flac"),
      0,
      null,
      1,
    ],
    [
      "a cut FLAC too large to decode whole: none, without a decode",
      () => {
        const flac = cut(soxTone("flac", 8, STEREO_44K), 0.25);
        const file = fileOf(flac, "cut.flac");
        Object.defineProperty(file, "size", { value: 65 * 1024 * 1024 });
        return file;
      },
      2.1,
      null,
      0,
    ],
    [
      "an unknown format: none, without a decode",
      () => fileOf(Buffer.from("#EXTM3U"), "list.mp3", "audio/mpeg"),
      99,
      null,
      0,
    ],
    [
      "a file that can no longer be read: none",
      () => unreadableFile("gone.ogg", "audio/ogg"),
      99,
      null,
      0,
    ],
  ])(
    "%s",
    async (_name, make, decoded, expected, decodes) => {
      let limited = 0;
      const limiter = createLimiter(1);
      const seconds = await trueLength(make(), {
        decode: async () => {
          if (decoded instanceof Error) throw decoded;
          return decoded;
        },
        limit: (task) => {
          limited += 1;
          return limiter(task);
        },
      });
      expect(seconds).toBe(expected);
      expect(limited).toBe(decodes);
    },
    TOOLS_TIME,
  );
});
