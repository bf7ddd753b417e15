// The web view's side of the analysis: measuring in a worker, decoding by the audio engine.
import type { AudioAnalysis } from "./audio-meter";
import { measureFile } from "./measure-file";
import {
  localHost,
  requestHost,
  type MeterAnswer,
  type MeterHost,
  type MeterRequest,
} from "./meter-host";

/** Decodes a whole encoded file, or a piece of one, with the web view's audio engine. */
export async function decodeWithEngine(bytes: ArrayBuffer, rate: number): Promise<Float32Array[]> {
  const context = new OfflineAudioContext(1, 1, rate);
  const buffer = await context.decodeAudioData(bytes);
  return Array.from({ length: buffer.numberOfChannels }, (_, index) =>
    buffer.getChannelData(index),
  );
}

function workerHost(worker: Worker): MeterHost {
  const waiting: Array<(answer: MeterAnswer) => void> = [];
  // A worker that failed answers nothing more: every later track is left at unity gain at once.
  let failure: string | null = null;
  worker.onmessage = (event: MessageEvent<MeterAnswer>) => waiting.shift()?.(event.data);
  worker.onerror = (event) => {
    failure = event.message || "The loudness worker failed";
    for (const answer of waiting.splice(0)) answer({ ok: false, message: failure });
  };
  return requestHost(
    (request: MeterRequest) =>
      new Promise((resolve) => {
        if (failure !== null) return resolve({ ok: false, message: failure });
        waiting.push(resolve);
        if (request.kind !== "feed") return worker.postMessage(request);
        try {
          // Handing the samples over leaves no copy on the page.
          worker.postMessage(
            request,
            request.channels.map((channel) => channel.buffer),
          );
        } catch {
          worker.postMessage(request);
        }
      }),
  );
}

/** One worker for the page's life, measuring one track at a time. */
export function createFileMeasure(): (file: Blob, seconds: number) => Promise<AudioAnalysis> {
  let host: MeterHost | undefined;
  // Started at the first track, so a start-up with nothing to measure pays nothing.
  const start = (): MeterHost => {
    try {
      // Written as one expression, which is how the bundler finds the worker and builds it.
      const worker = new Worker(new URL("./analysis-worker.ts", import.meta.url), {
        type: "module",
      });
      return workerHost(worker);
    } catch (error) {
      console.error("The loudness worker could not start; measuring on the page:", error);
      return localHost();
    }
  };
  return (file, seconds) => {
    host ??= start();
    return measureFile(file, seconds, decodeWithEngine, host);
  };
}
