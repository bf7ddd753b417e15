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

/** Tracks measured at once: one worker a core, leaving one core for the session's playback and
 * screens, and at most eight, since a track that is decoded whole is held while it is measured. */
export function measuringWorkers(cores: number | undefined): number {
  const known = Number.isFinite(cores) && cores! > 0 ? Math.floor(cores!) : 2;
  return Math.max(1, Math.min(8, known - 1));
}

/** A measure for each of `count` workers, each started at a track and ended once idle; a worker
 * measures one track at a time, so give each measure to one caller at a time. */
export function createFileMeasures(
  count: number,
): Array<(file: Blob, seconds: number) => Promise<AudioAnalysis>> {
  return Array.from({ length: Math.max(1, count) }, () => createFileMeasure());
}

/** Hands each track to a measure that is free, so tracks measured at once never share a worker. */
export function poolMeasure(
  measures: ReadonlyArray<(file: Blob, seconds: number) => Promise<AudioAnalysis>>,
): (file: Blob, seconds: number) => Promise<AudioAnalysis> {
  const free = [...measures];
  const waiting: Array<() => void> = [];
  return async (file, seconds) => {
    while (free.length === 0) await new Promise<void>((resolve) => waiting.push(resolve));
    const measure = free.pop()!;
    try {
      return await measure(file, seconds);
    } finally {
      free.push(measure);
      waiting.shift()?.();
    }
  };
}

/** A measuring worker with nothing to measure for this long is ended, with what it held. */
const IDLE_MS = 5_000;

/**
 * One worker measuring one track at a time, started at a track and ended once it has had nothing
 * to measure for `idleMs`, so a settled library holds no worker and nothing a worker read.
 */
export function createFileMeasure(
  idleMs = IDLE_MS,
  makeWorker: () => Worker = () =>
    // Written as one expression, which is how the bundler finds the worker and builds it.
    new Worker(new URL("./analysis-worker.ts", import.meta.url), { type: "module" }),
): (file: Blob, seconds: number) => Promise<AudioAnalysis> {
  let running: { host: MeterHost; end(): void } | undefined;
  let idle: ReturnType<typeof setTimeout> | undefined;
  let busy = 0;
  const start = (): { host: MeterHost; end(): void } => {
    try {
      const worker = makeWorker();
      return { host: workerHost(worker), end: () => worker.terminate() };
    } catch (error) {
      console.error("The loudness worker could not start; measuring on the page:", error);
      return { host: localHost(), end() {} };
    }
  };
  return async (file, seconds) => {
    clearTimeout(idle);
    busy += 1;
    running ??= start();
    try {
      return await measureFile(file, seconds, decodeWithEngine, running.host);
    } finally {
      busy -= 1;
      if (busy === 0) {
        idle = setTimeout(() => {
          running?.end();
          running = undefined;
        }, idleMs);
      }
    }
  };
}
