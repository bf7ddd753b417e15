// Measures decoded audio away from the page's thread, so the screens stay responsive meanwhile.
import { analyseAudio } from "./loudness";
import type { DecodedAudio } from "./track-analyser";

self.onmessage = (event: MessageEvent<DecodedAudio>) => {
  const { channels, rate } = event.data;
  self.postMessage(analyseAudio(channels, rate));
};
