// Loudness analysis in the real web view: tracks measured one at a time in the worker, beside a
// plain decode of the same audio. The driver (run.mjs) reads the processes' peak memory afterwards.
import { createFileMeasure, decodeWithEngine } from "../../pages/library/analysis-browser";
import { createTrackAnalyser } from "../../pages/library/track-analyser";
import type { Track } from "../../pages/library/track";

/** Stereo 16-bit WAV at 44.1 kHz: a tone over noise whose level moves, like music does. */
function musicLikeFile(name: string, minutes: number, seed: number): File {
  const rate = 44100;
  const frames = Math.round(minutes * 60 * rate);
  const bytes = new DataView(new ArrayBuffer(44 + frames * 4));
  const text = (offset: number, value: string) =>
    [...value].forEach((c, i) => bytes.setUint8(offset + i, c.charCodeAt(0)));
  text(0, "RIFF");
  bytes.setUint32(4, 36 + frames * 4, true);
  text(8, "WAVE");
  text(12, "fmt ");
  bytes.setUint32(16, 16, true);
  bytes.setUint16(20, 1, true);
  bytes.setUint16(22, 2, true);
  bytes.setUint32(24, rate, true);
  bytes.setUint32(28, rate * 4, true);
  bytes.setUint16(32, 4, true);
  bytes.setUint16(34, 16, true);
  text(36, "data");
  bytes.setUint32(40, frames * 4, true);
  let noise = seed;
  for (let i = 0; i < frames; i++) {
    noise = (noise * 1103515245 + 12345) & 0x7fffffff;
    const swell = 0.5 + 0.5 * Math.sin((2 * Math.PI * i) / (rate * 7));
    const tone = Math.sin((2 * Math.PI * 220 * i) / rate) * 6000 * swell;
    const hiss = (noise / 0x7fffffff - 0.5) * 2000;
    bytes.setInt16(44 + i * 4, Math.round(tone + hiss), true);
    bytes.setInt16(46 + i * 4, Math.round(tone - hiss), true);
  }
  return new File([bytes.buffer], name, { type: "audio/wav" });
}

export async function analysisBench(options: {
  tracks: number;
  minutes: number;
  /** "none" makes the files only (the harness's share), "decode" decodes each and lets it go. */
  mode: "none" | "decode" | "analyse";
}) {
  const files = Array.from({ length: options.tracks }, (_, i) =>
    musicLikeFile(`${i}.wav`, options.minutes, i + 1),
  );
  const start = performance.now();
  const loudness: Array<number | null> = [];
  if (options.mode === "decode") {
    for (const file of files) {
      const decoded = await decodeWithEngine(await file.arrayBuffer(), 44100);
      loudness.push(decoded.length);
    }
  } else if (options.mode === "analyse") {
    const analyser = createTrackAnalyser({
      measure: createFileMeasure(),
    });
    analyser.request(
      files.map((file, i) => ({ id: `t${i}`, file, fileName: file.name }) as unknown as Track),
    );
    await analyser.idle();
    for (const result of analyser.results.value.values()) loudness.push(result.loudnessLufs);
  }
  return { ms: performance.now() - start, loudness };
}
