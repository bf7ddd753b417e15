// Where a track's blocks are measured: in the worker (the page's side posts each request there)
// or, when the worker cannot start, on the page itself. Every request gets one answer, in order.
import {
  createAudioMeter,
  type AudioAnalysis,
  type AudioMeter,
  type AudioShape,
} from "./audio-meter";
import { wavBlocks } from "./wav-blocks";
import { readWavLayout } from "./wav-layout";

export type MeterRequest =
  | { kind: "wav"; file: Blob }
  | { kind: "start"; shape: AudioShape }
  | { kind: "feed"; channels: Float32Array[] }
  | { kind: "finish" };

export type MeterAnswer =
  { ok: true; value: AudioAnalysis | null } | { ok: false; message: string };

export interface MeterHost {
  /** A PCM WAV measured from slices of its bytes; null when the file is no PCM WAV. */
  measureWav(file: Blob): Promise<AudioAnalysis | null>;
  start(shape: AudioShape): Promise<void>;
  /** Settles once the block is measured, so a caller holds at most the blocks it awaits. */
  feed(channels: Float32Array[]): Promise<void>;
  finish(): Promise<AudioAnalysis>;
}

export async function measureWavFile(file: Blob): Promise<AudioAnalysis | null> {
  const read = (offset: number, length: number) =>
    file.slice(offset, offset + length).arrayBuffer();
  const layout = await readWavLayout(read, file.size);
  if (!layout) return null;
  const meter = createAudioMeter({ ...layout, frames: layout.frames });
  for await (const block of wavBlocks(file, layout)) meter.feed(block);
  return meter.finish();
}

/** Answers one request with `meter` as the track under way; gives the meter that follows. */
export async function answerMeterRequest(
  request: MeterRequest,
  meter: AudioMeter | null,
): Promise<{ answer: MeterAnswer; meter: AudioMeter | null }> {
  try {
    switch (request.kind) {
      case "wav":
        return { answer: { ok: true, value: await measureWavFile(request.file) }, meter };
      case "start":
        return { answer: { ok: true, value: null }, meter: createAudioMeter(request.shape) };
      case "feed":
        if (!meter) throw new Error("Audio fed before its shape");
        meter.feed(request.channels);
        return { answer: { ok: true, value: null }, meter };
      case "finish":
        if (!meter) throw new Error("Nothing was measured");
        return { answer: { ok: true, value: meter.finish() }, meter: null };
    }
  } catch (error) {
    const message = error instanceof Error ? error.message : String(error);
    return { answer: { ok: false, message }, meter: request.kind === "feed" ? meter : null };
  }
}

/** The host behind a channel that answers each posted request in order. */
export function requestHost(post: (request: MeterRequest) => Promise<MeterAnswer>): MeterHost {
  const ask = async (request: MeterRequest) => {
    const answer = await post(request);
    if (!answer.ok) throw new Error(answer.message);
    return answer.value;
  };
  return {
    measureWav: (file) => ask({ kind: "wav", file }),
    start: async (shape) => void (await ask({ kind: "start", shape })),
    feed: async (channels) => void (await ask({ kind: "feed", channels })),
    finish: async () => (await ask({ kind: "finish" }))!,
  };
}

/** Measures on the calling thread: the fallback when no worker can start, and the tests' host. */
export function localHost(): MeterHost {
  let meter: AudioMeter | null = null;
  return requestHost(async (request) => {
    const next = await answerMeterRequest(request, meter);
    meter = next.meter;
    return next.answer;
  });
}
