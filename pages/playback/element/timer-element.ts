// A routine without music played like one with: a clock that answers as the audio element does
// (its time, its length, play, pause, seek, its events and its end), so the session's rules for
// rounds, gaps, pauses and what comes next run over a timer unchanged. Its calls and its closing
// signal are tones placed on the audio clock when the play starts, so a busy page cannot make
// them late.
import { timerOfUrl, type TimerSpec } from "../../library/timer-fields";
import type { Beep, Beeper } from "../countdown/beeps";
import type { Clock } from "../clock";
import type { PlaybackElement } from "./playback-element";

/** A call: two short tones a quarter second apart. */
// Apart from the gap's 660, 880 and 1100 Hz, so a call never reads as a countdown.
export const CALL_FREQUENCY = 990;
export const CALL_TONE_MS = 150;
export const CALL_SECOND_TONE_MS = 250;
/** The closing signal: one long, higher tone at the very end. */
export const CLOSING_FREQUENCY = 1320;
export const CLOSING_TONE_MS = 700;
/** How often the clock reports its time while it runs, like an element's "timeupdate". */
export const TICK_MS = 250;
/** A tone more than this late is dropped rather than sounded at the wrong moment. */
const STALE_MS = 500;

type Listener = (event: { timeStamp?: number }) => void;

export interface TimerElement extends PlaybackElement {
  /** The timer it holds, or null. */
  readonly spec: TimerSpec | null;
}

/** The tones still due of a play from `position` seconds, at monotonic `now`. */
export function timerTones(
  spec: TimerSpec,
  position: number,
  now: number,
): { calls: Beep[]; closing: Beep[] } {
  const dueAt = (elapsed: number) => now + (elapsed - position) * 1000;
  const calls = spec.calls
    .map((left) => spec.seconds - left)
    .filter((elapsed) => elapsed >= position)
    .flatMap((elapsed) => {
      const at = dueAt(elapsed);
      return [0, CALL_SECOND_TONE_MS].map((offset) => ({
        frequency: CALL_FREQUENCY,
        at: at + offset,
        until: at + offset + STALE_MS,
      }));
    });
  const end = dueAt(spec.seconds);
  const closing =
    spec.closing && position < spec.seconds
      ? [{ frequency: CLOSING_FREQUENCY, at: end, until: end + STALE_MS }]
      : [];
  return { calls, closing };
}

export function createTimerElement(clock: Clock, beeper: Beeper): TimerElement {
  const listeners = new Map<string, Set<Listener>>();
  let source = "";
  let spec: TimerSpec | null = null;
  // The clock's time is `anchor` seconds at monotonic `anchoredAt` and runs while `running`.
  let anchor = 0;
  let anchoredAt = 0;
  let running = false;
  let tick: unknown = null;
  let finish: unknown = null;
  let silenceTones: Array<() => void> = [];
  let error: Error | null = null;

  function emit(type: string, at = clock.now()): void {
    for (const listener of [...(listeners.get(type) ?? [])]) listener({ timeStamp: at });
  }
  // Events of a request come after it returns, as an element's do.
  function emitLater(...types: string[]): void {
    clock.setTimeout(() => types.forEach((type) => emit(type)), 0);
  }

  function position(): number {
    if (!spec) return 0;
    const now = running ? anchor + (clock.now() - anchoredAt) / 1000 : anchor;
    return Math.min(spec.seconds, Math.max(0, now));
  }

  function unschedule(): void {
    if (tick !== null) clock.clearTimeout(tick);
    if (finish !== null) clock.clearTimeout(finish);
    tick = finish = null;
    silenceTones.forEach((silence) => silence());
    silenceTones = [];
  }

  function schedule(): void {
    if (!spec) return;
    const now = clock.now();
    const tones = timerTones(spec, anchor, now);
    if (tones.calls.length > 0) silenceTones.push(beeper.schedule(tones.calls, CALL_TONE_MS));
    if (tones.closing.length > 0) {
      silenceTones.push(beeper.schedule(tones.closing, CLOSING_TONE_MS));
    }
    const ticking = () => {
      tick = clock.setTimeout(() => {
        emit("timeupdate");
        ticking();
      }, TICK_MS);
    };
    ticking();
    const end = now + (spec.seconds - anchor) * 1000;
    finish = clock.setTimeout(() => reachEnd(end), Math.max(0, end - now));
  }

  function reachEnd(end: number): void {
    if (!spec) return;
    // The tones already placed sound on; only the ticks stop.
    silenceTones = [];
    unschedule();
    anchor = spec.seconds;
    running = false;
    const at = Math.min(end, clock.now());
    emit("timeupdate", at);
    emit("pause", at);
    emit("ended", at);
  }

  function stop(): void {
    if (!running) return;
    anchor = position();
    running = false;
    unschedule();
  }

  const element: TimerElement = {
    get spec() {
      return spec;
    },
    get src() {
      return source;
    },
    set src(value: string) {
      stop();
      source = value;
      spec = timerOfUrl(value);
      anchor = 0;
      error = spec ? null : new Error("not a timer");
      emitLater("emptied", "loadstart", spec ? "loadedmetadata" : "error");
    },
    get currentTime() {
      return position();
    },
    set currentTime(value: number) {
      if (!spec || !Number.isFinite(value)) return;
      const was = running;
      stop();
      anchor = Math.min(spec.seconds, Math.max(0, value));
      if (was) {
        running = true;
        anchoredAt = clock.now();
        schedule();
      }
      emitLater("seeking", "seeked", "timeupdate");
    },
    get duration() {
      return spec ? spec.seconds : NaN;
    },
    get paused() {
      return !running;
    },
    get ended() {
      return spec !== null && !running && anchor >= spec.seconds;
    },
    get error() {
      return error;
    },
    volume: 1,
    playbackRate: 1,
    defaultPlaybackRate: 1,
    preservesPitch: true,
    play() {
      if (!spec) {
        const refused = new Error("The timer has no settings");
        refused.name = "NotSupportedError";
        return Promise.reject(refused);
      }
      if (running) return Promise.resolve();
      // As an element that ended starts again from its beginning.
      if (anchor >= spec.seconds) anchor = 0;
      beeper.prepare();
      running = true;
      anchoredAt = clock.now();
      schedule();
      emitLater("play", "playing");
      return Promise.resolve();
    },
    pause() {
      if (!running) return;
      stop();
      emitLater("pause");
    },
    load() {
      stop();
      anchor = 0;
      if (spec) emitLater("loadstart", "loadedmetadata");
    },
    removeAttribute(name: string) {
      if (name !== "src") return;
      stop();
      source = "";
      spec = null;
      anchor = 0;
      emitLater("emptied");
    },
    addEventListener(type, listener) {
      if (!listeners.has(type)) listeners.set(type, new Set());
      listeners.get(type)!.add(listener);
    },
    removeEventListener(type, listener) {
      listeners.get(type)?.delete(listener);
    },
  };
  return element;
}
