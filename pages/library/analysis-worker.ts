// Measures tracks away from the page's thread, so the screens stay responsive meanwhile: PCM WAV
// read here straight from the file, other audio fed here in blocks decoded by the page.
import type { AudioMeter } from "./audio-meter";
import { answerMeterRequest, type MeterRequest } from "./meter-host";

let meter: AudioMeter | null = null;
// A WAV is read with awaits in between; later requests wait their turn.
let turn = Promise.resolve();

self.onmessage = (event: MessageEvent<MeterRequest>) => {
  turn = turn.then(async () => {
    const next = await answerMeterRequest(event.data, meter);
    meter = next.meter;
    self.postMessage(next.answer);
  });
};
