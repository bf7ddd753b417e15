// A folder of many tones imported in the real web view: probes a few at a time, as the player
// does, beside all at once. The driver (run.mjs) reads the processes' peak memory afterwards.
import { createLocalDatabase } from "../../pages/library/database";
import { createBrowserImportServices } from "../../pages/library/import-steps";
import { createLibrary } from "../../pages/library/library";
import { createLimiter } from "../../pages/library/limiter";
import { toneFile } from "./wav";

export async function importBench(options: {
  files: number;
  seconds: number;
  /** Probes allowed at once; 0 makes the files and imports nothing (the harness's own share). */
  atOnce: number;
}) {
  const files = Array.from({ length: options.files }, (_, i) =>
    toneFile(`${options.files - i} Tone.wav`, options.seconds, 300 + (i % 400), 8000),
  );
  const rawBytes = files.reduce((sum, file) => sum + file.size, 0);
  if (options.atOnce === 0) return { ms: 0, rawBytes, landed: 0, mostAtOnce: 0, inOrder: true };
  let running = 0;
  let mostAtOnce = 0;
  const browser = createBrowserImportServices();
  const services = {
    ...browser,
    // Room is not what this measures.
    room: undefined,
    limit: createLimiter(options.atOnce),
    probe: async (url: string) => {
      running += 1;
      mostAtOnce = Math.max(mostAtOnce, running);
      try {
        return await browser.probe(url);
      } finally {
        running -= 1;
      }
    },
  };
  // Never started: nothing is stored.
  const library = createLibrary({ database: createLocalDatabase(), importServices: services });
  const start = performance.now();
  const playlist = await library.imports.importFolderAsPlaylist("Folder", files, null);
  const names = playlist?.tracks.map((track) => track.fileName) ?? [];
  return {
    ms: performance.now() - start,
    rawBytes,
    landed: names.length,
    mostAtOnce,
    inOrder: names.every((name, i) => name === `${i + 1} Tone.wav`),
  };
}
