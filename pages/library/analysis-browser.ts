// The web view's side of the analysis: decoding by the audio engine, measuring in a worker.
import { analyseAudio, type AudioAnalysis } from "./loudness";
import type { DecodedAudio } from "./track-analyser";

/** Most music is at this rate, so decoding rarely has to resample. */
const ANALYSIS_RATE = 44100;

export async function decodeForAnalysis(file: Blob): Promise<DecodedAudio> {
  const context = new OfflineAudioContext(1, 1, ANALYSIS_RATE);
  const buffer = await context.decodeAudioData(await file.arrayBuffer());
  const channels = Array.from({ length: buffer.numberOfChannels }, (_, index) =>
    buffer.getChannelData(index),
  );
  return { channels, rate: buffer.sampleRate };
}

/** One worker for the page's life, measuring one track at a time. */
export function createWorkerMeasure(): (audio: DecodedAudio) => Promise<AudioAnalysis> {
  let worker: Worker | null | undefined;
  // Started at the first track, so a start-up with nothing to measure pays nothing.
  const start = (): Worker | null => {
    try {
      return new Worker(new URL("./analysis-worker.ts", import.meta.url), { type: "module" });
    } catch (error) {
      console.error("The loudness worker could not start; measuring on the page:", error);
      return null;
    }
  };
  return (audio) => {
    if (worker === undefined) worker = start();
    if (!worker) return Promise.resolve(analyseAudio(audio.channels, audio.rate));
    const running = worker;
    return new Promise((resolve, reject) => {
      running.onmessage = (event: MessageEvent<AudioAnalysis>) => resolve(event.data);
      running.onerror = (event) => reject(new Error(event.message));
      const buffers = audio.channels.map((channel) => channel.buffer);
      try {
        // Handing the samples over leaves no copy on the page.
        running.postMessage(audio, buffers);
      } catch {
        running.postMessage(audio);
      }
    });
  };
}
