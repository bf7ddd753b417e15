// Gap precision of the real engine in the real web view: the time from one play's end to the
// next play's start, against the gap setting, and where the three beeps land on the audio clock.
import { createLocalDatabase } from "../../pages/library/database";
import { createLibrary } from "../../pages/library/library";
import { makeImportedTrack } from "../../pages/library/track";
import type { BeepAudioContext } from "../../pages/playback/countdown/beeps";
import type { EngineState } from "../../pages/playback/engine-state";
import { createPlayerCore } from "../../pages/playback/player-core";
import { DEFAULT_SETTINGS } from "../../pages/playback/settings";
import { toneFile } from "./wav";

export interface GapFigure {
  gapSeconds: number;
  /** Next start minus previous end, minus the gap. */
  errorMs: number;
  /** Of which: the engine's call to play, minus previous end, minus the gap. */
  playCalledMs: number;
  /** The same error read on the beeps' audio clock. */
  audioClockErrorMs: number;
  /** Beeps' scheduled times after the previous end, in seconds on the audio clock. */
  beepsAfterEnd: number[];
  beepFrequencies: number[];
  contextStateAtBeeps: string[];
  hiddenDuringGap: boolean;
  /** The element's events, ms from the bench's start. */
  events: string;
}

/** The page's audio context, with every oscillator start recorded. */
function recordingContext(
  log: { at: number; frequency: number; state: string }[],
  clock: { ref?: BeepAudioContext },
) {
  return (): BeepAudioContext => {
    const context = new AudioContext();
    clock.ref = context;
    const createOscillator = context.createOscillator.bind(context);
    return Object.assign(context, {
      createOscillator() {
        const oscillator = createOscillator();
        const start = oscillator.start.bind(oscillator);
        const connect = oscillator.connect.bind(oscillator) as (node: AudioNode) => AudioNode;
        let output: AudioNode | null = null;
        oscillator.connect = ((node: AudioNode) => (
          (output = node),
          connect(node)
        )) as typeof oscillator.connect;
        oscillator.start = (when?: number) => {
          // Silent tones are the countdown's wake-ups on the audio clock, not beeps.
          if (!(output instanceof GainNode && output.gain.value === 0)) {
            log.push({
              at: when ?? context.currentTime,
              frequency: oscillator.frequency.value,
              state: context.state,
            });
          }
          start(when);
        };
        return oscillator;
      },
    }) as unknown as BeepAudioContext;
  };
}

const eventLog: string[] = [];
let watched: { element: HTMLAudioElement; core: { engine: { state: EngineState } } } | null = null;

/** Where a gap run stands, for a run that never reports. */
export function gapRunState(): Record<string, unknown> | null {
  if (!watched) return null;
  const { element, core } = watched;
  return {
    src: element.src.slice(-12),
    paused: element.paused,
    ended: element.ended,
    readyState: element.readyState,
    networkState: element.networkState,
    currentTime: element.currentTime,
    error: element.error?.code ?? null,
    countdownActive: core.engine.state.countdownActive.value,
    countdownRemaining: core.engine.state.countdownRemaining.value,
    isPlaying: core.engine.state.isPlaying.value,
    sessionActive: core.engine.state.sessionActive.value,
    sessionComplete: core.engine.state.sessionComplete.value,
    log: eventLog.join(" "),
    visibility: document.visibilityState,
  };
}

/** `heldMs` lets the second play sound that long before it is paused (for a recording of it). */
export async function gapBench(gapSeconds: number, heldMs = 0): Promise<GapFigure> {
  const element = new Audio();
  eventLog.length = 0;
  const began = performance.now();
  for (const type of [
    "play",
    "playing",
    "pause",
    "ended",
    "emptied",
    "loadstart",
    "loadedmetadata",
    "canplay",
    "error",
  ]) {
    element.addEventListener(type, () =>
      eventLog.push(`${type}@${Math.round(performance.now() - began)}`),
    );
  }
  const beeps: { at: number; frequency: number; state: string }[] = [];
  const audioClock: { ref?: BeepAudioContext } = {};
  // The end is read before the engine's own listener runs, so the engine's work counts too.
  let endedAt = 0;
  let endedOnAudioClock = 0;
  // How long after the end its position foretold the element reports it (the position follows
  // what the speaker played; the earliest report's foretelling is the truest).
  let foretold = Infinity;
  element.addEventListener("timeupdate", () => {
    if (element.paused || !(element.duration > 0)) return;
    foretold = Math.min(
      foretold,
      performance.now() + (element.duration - element.currentTime) * 1000,
    );
  });
  element.addEventListener("ended", (event) => {
    eventLog.push(`endLag=${(event.timeStamp - foretold).toFixed(1)}`);
    foretold = Infinity;
  });
  element.addEventListener("ended", () => {
    if (endedAt) return;
    endedAt = performance.now();
    endedOnAudioClock = audioClock.ref?.currentTime ?? 0;
  });
  const library = createLibrary({ database: createLocalDatabase() });
  const core = createPlayerCore({
    element,
    // Never started: nothing is stored.
    library,
    createAudioContext: recordingContext(beeps, audioClock),
    // Only the gap's beeps are measured: no countdown before the first play.
    settings: { ...DEFAULT_SETTINGS, countdownSeconds: 0 },
  });
  const tracks = ["First", "Second"].map((title, i) => {
    const file = toneFile(`${title}.wav`, 1, 440 + i * 220);
    return makeImportedTrack(file, 1, URL.createObjectURL(file), "Uploaded Track");
  });
  library.queue.setQueue(tracks);
  core.settings.setGap(gapSeconds);
  watched = { element, core };

  let playCalledAt = 0;
  const play = element.play.bind(element);
  element.play = () => {
    if (endedAt) playCalledAt = performance.now();
    return play();
  };
  let hidden = false;
  let startedOnAudioClock = 0;
  const secondStarted = new Promise<number>((resolve) => {
    element.addEventListener("ended", () => {
      const check = () => {
        if (document.visibilityState === "hidden") hidden = true;
        if (core.engine.state.countdownActive.value) setTimeout(check, 250);
      };
      check();
    });
    element.addEventListener("playing", () => {
      if (!endedAt) return;
      startedOnAudioClock = audioClock.ref?.currentTime ?? 0;
      resolve(performance.now());
    });
  });
  await core.engine.send({ type: "start" });
  const startedAt = await secondStarted;
  if (heldMs > 0) await new Promise((done) => setTimeout(done, heldMs));
  void core.engine.send({ type: "pause" });
  core.dispose();
  // Seconds on the audio clock from the end of the first play (taken when "ended" fired).
  return {
    gapSeconds,
    errorMs: Math.round(startedAt - endedAt - gapSeconds * 1000),
    playCalledMs: Math.round(playCalledAt - endedAt - gapSeconds * 1000),
    audioClockErrorMs: Math.round((startedOnAudioClock - endedOnAudioClock - gapSeconds) * 1000),
    beepsAfterEnd: beeps.map((b) => Math.round((b.at - endedOnAudioClock) * 1000) / 1000),
    beepFrequencies: beeps.map((b) => b.frequency),
    contextStateAtBeeps: beeps.map((b) => b.state),
    hiddenDuringGap: hidden,
    events: eventLog.join(" "),
  };
}
