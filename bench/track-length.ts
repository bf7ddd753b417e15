// What learning a track's length costs at import, in Node over 4-minute tones: the bytes the
// length reader takes from the file and its time, beside reading the whole file once (the floor
// a decode would start from). Run: npx jiti bench/track-length.ts
import { performance } from "node:perf_hooks";
import { blobSource, readLength, type ByteSource } from "../pages/library/length/read-length";
import { m4aTone, soxTone } from "../pages/testing/made-audio-files";

const SECONDS = 240;
const STEREO = ["-r", "44100", "-c", "2"];
const cases: Array<[string, () => Buffer, string]> = [
  ["WAV", () => soxTone("wav", SECONDS, [...STEREO, "-b", "16"]), ""],
  ["FLAC", () => soxTone("flac", SECONDS, STEREO), ""],
  ["OGG Vorbis", () => soxTone("ogg", SECONDS, STEREO), ""],
  ["MP3, no frame count", () => soxTone("mp3", SECONDS, STEREO), "audio/mpeg"],
  ["MP3, frame count", () => soxTone("mp3", SECONDS, [...STEREO, "-C", "-4.2"]), "audio/mpeg"],
  ["M4A", () => m4aTone(SECONDS), ""],
];

const ROUNDS = 20;

async function timed(run: () => Promise<unknown>): Promise<number> {
  await run();
  const start = performance.now();
  for (let i = 0; i < ROUNDS; i++) await run();
  return (performance.now() - start) / ROUNDS;
}

console.log(`== track length at import: ${SECONDS} s stereo tones, ${ROUNDS} rounds each`);
console.log(
  `${"format".padEnd(22)}${"file KB".padStart(9)}${"read KB".padStart(9)}${"ratio".padStart(7)}` +
    `${"ms".padStart(8)}${"floor ms".padStart(10)}${"ratio".padStart(7)}${"  length"}`,
);
for (const [name, make, type] of cases) {
  const bytes = make();
  const blob = new Blob([new Uint8Array(bytes)]);
  let read = 0;
  const plain = blobSource(blob);
  const counted: ByteSource = {
    size: plain.size,
    read: async (start, end) => {
      const got = await plain.read(start, end);
      read += got.length;
      return got;
    },
  };
  const verdict = await readLength(counted, name, type);
  const readKB = read / 1024;
  const ms = await timed(() => readLength(plain, name, type));
  const floorMs = await timed(() => blob.arrayBuffer());
  const length = verdict.kind === "exact" ? `${verdict.seconds.toFixed(3)} s` : verdict.kind;
  console.log(
    `${name.padEnd(22)}${(bytes.length / 1024).toFixed(0).padStart(9)}${readKB.toFixed(0).padStart(9)}` +
      `${(read / bytes.length).toFixed(3).padStart(7)}${ms.toFixed(2).padStart(8)}` +
      `${floorMs.toFixed(2).padStart(10)}${(ms / floorMs).toFixed(2).padStart(7)}  ${length}`,
  );
}
