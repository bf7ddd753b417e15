// The countdown beeps: short sine tones on their own audio context, so the music's volume and
// mute never reach them. Tones are placed on the audio clock, which a throttled page's timers
// cannot delay; a context left idle through a long gap may be suspended, so it is resumed first.
// A running context renders silence all the time, which costs a laptop's battery while the music
// plays: with no tone placed it is suspended after a short while, and resumed for the next gap.
import type { Clock } from "../clock";

export interface BeepAudioParam {
  value: number;
  setValueAtTime(value: number, time: number): unknown;
  exponentialRampToValueAtTime(value: number, time: number): unknown;
}

export interface BeepOscillator {
  type: string;
  frequency: { value: number };
  /** Runs when the tone stops, from the audio clock: no page timer delays it. */
  onended: ((event: Event) => unknown) | null;
  connect(destination: unknown): unknown;
  disconnect?(): void;
  start(when: number): void;
  stop(when: number): void;
}

export interface BeepGain {
  gain: BeepAudioParam;
  connect(destination: unknown): unknown;
  disconnect(): void;
}

export interface BeepAudioContext {
  readonly currentTime: number;
  readonly state: string;
  readonly destination: unknown;
  resume(): Promise<void>;
  suspend?(): Promise<void>;
  createOscillator(): BeepOscillator;
  createGain(): BeepGain;
}

export interface Beep {
  frequency: number;
  /** Monotonic time the tone is due. */
  at: number;
  /** Monotonic time after which the tone is stale and is dropped instead of played late. */
  until: number;
}

export interface Beeper {
  /** Makes the context ready ahead of time, from a press, where a page may need one to sound. */
  prepare(): void;
  /** Places the tones; the returned function silences those not yet heard. */
  schedule(beeps: readonly Beep[], lengthMs: number): () => void;
  /**
   * Calls `onTime` at monotonic time `at` by the audio clock, through a silent tone that ends
   * then: a hidden page's timers may run a second late, the audio clock does not. The returned
   * function cancels it.
   */
  alarm(at: number, onTime: () => void): () => void;
  /** Every tone's level, 0..1 (a fade of all sound); tones placed later keep it. */
  setLevel(level: number): void;
}

export const BEEP_LENGTH_MS = 150;
const BEEP_LEVEL = 0.3;
const BEEP_FLOOR = 0.01;
/** How long a context with no tone placed keeps running before it is suspended. */
export const IDLE_SUSPEND_MS = 3000;

export function defaultAudioContext(): BeepAudioContext | null {
  const scope = globalThis as {
    AudioContext?: unknown;
    webkitAudioContext?: unknown;
  };
  const Context = (scope.AudioContext ?? scope.webkitAudioContext) as
    (new () => BeepAudioContext) | undefined;
  return Context ? new Context() : null;
}

export function createBeeper(createContext: () => BeepAudioContext | null, clock: Clock): Beeper {
  // One context serves every beep; a closed one is replaced.
  let context: BeepAudioContext | null = null;
  // All tones pass one gain, so a fade of all sound reaches the beeps already placed.
  let master: { context: BeepAudioContext; gain: BeepGain } | null = null;
  let level = 1;

  function outputOf(audio: BeepAudioContext): unknown {
    if (master?.context !== audio) {
      const gain = audio.createGain();
      gain.gain.value = level;
      gain.connect(audio.destination);
      master = { context: audio, gain };
    }
    return master.gain;
  }

  // Tones placed and not yet ended or silenced; the context idles once none is left.
  const live = new Set<PlacedTone>();
  let idleTimer: unknown = null;
  let suspension: Promise<void> | null = null;
  let resumption: Promise<void> | null = null;

  function usableContext(): BeepAudioContext | null {
    if (!context || context.state === "closed") context = createContext();
    return context;
  }

  function stopIdleTimer(): void {
    if (idleTimer !== null) clock.clearTimeout(idleTimer);
    idleTimer = null;
  }

  function idleLater(audio: BeepAudioContext): void {
    stopIdleTimer();
    if (live.size > 0 || !audio.suspend) return;
    idleTimer = clock.setTimeout(() => {
      idleTimer = null;
      if (live.size > 0 || audio.state !== "running") return;
      suspension = audio.suspend!()
        .catch(() => {})
        .finally(() => (suspension = null));
    }, IDLE_SUSPEND_MS);
  }

  /** Running, after any suspension under way has finished; one resume serves every waiter. */
  function running(audio: BeepAudioContext): Promise<void> {
    return (suspension ?? Promise.resolve()).then(() => {
      if (audio.state === "running") return undefined;
      resumption ??= audio.resume().finally(() => (resumption = null));
      return resumption;
    });
  }

  /** Keeps a placed tone live until it ends, then lets its nodes go. */
  function releaseWhenEnded(audio: BeepAudioContext, placed: PlacedTone): void {
    live.add(placed);
    const onEnded = placed.oscillator.onended;
    placed.oscillator.onended = (event) => {
      live.delete(placed);
      // A finished tone's nodes stay alive while connected: every gap of a long session would
      // leave its own behind.
      release(placed);
      idleLater(audio);
      return onEnded?.(event);
    };
  }

  return {
    prepare() {
      try {
        const audio = usableContext();
        if (audio)
          running(audio).then(
            () => idleLater(audio),
            () => {},
          );
      } catch {
        // Beeps stay silent; nothing else depends on them.
      }
    },
    schedule(beeps, lengthMs) {
      return withRunningContext((audio) => {
        // Read both clocks together to map due times onto the audio clock.
        const now = clock.now();
        const audioNow = audio.currentTime;
        return beeps
          .filter((beep) => now < beep.until)
          .map((beep) => {
            const start = audioNow + Math.max(0, beep.at - now) / 1000;
            return tone(audio, outputOf(audio), beep.frequency, start, lengthMs / 1000);
          });
      });
    },
    alarm(at, onTime) {
      let cancelled = false;
      const cancel = withRunningContext((audio) => {
        const end = audio.currentTime + Math.max(0, at - clock.now()) / 1000;
        const placed = silentTone(audio, outputOf(audio), end);
        placed.oscillator.onended = () => {
          if (!cancelled) onTime();
        };
        return [placed];
      });
      return () => {
        cancelled = true;
        cancel();
      };
    },
    setLevel(value) {
      level = Math.min(1, Math.max(0, value));
      if (master) master.gain.gain.value = level;
    },
  };

  /**
   * Places tones once the context runs (an idle one may have been suspended); the returned
   * function silences them, or stops them from being placed at all. A tone that cannot be made
   * is skipped: nothing else depends on it.
   */
  function withRunningContext(place: (audio: BeepAudioContext) => PlacedTone[]): () => void {
    let cancelled = false;
    let placed: PlacedTone[] = [];
    try {
      const audio = usableContext();
      if (!audio) return () => {};
      stopIdleTimer();
      running(audio)
        .then(() => {
          if (cancelled) return;
          placed = place(audio);
          placed.forEach((tone) => releaseWhenEnded(audio, tone));
        })
        .catch(() => {});
    } catch {
      // No audio context: no tones.
    }
    return () => {
      cancelled = true;
      placed.forEach(silence);
      const untracked = placed.filter((tone) => live.delete(tone));
      if (untracked.length > 0 && context) idleLater(context);
    };
  }
}

interface PlacedTone {
  oscillator: BeepOscillator;
  gain: BeepGain;
}

function silence(placed: PlacedTone): void {
  try {
    placed.oscillator.stop(0);
  } catch {
    // Already finished.
  }
  release(placed);
}

function release({ oscillator, gain }: PlacedTone): void {
  try {
    oscillator.disconnect?.();
    gain.disconnect();
  } catch {
    // Already let go.
  }
}

// Inaudible, but connected: a source that reaches no output may never be run, nor end.
function silentTone(audio: BeepAudioContext, output: unknown, end: number) {
  const oscillator = audio.createOscillator();
  const gain = audio.createGain();
  oscillator.connect(gain);
  gain.connect(output);
  gain.gain.value = 0;
  oscillator.start(audio.currentTime);
  oscillator.stop(end);
  return { oscillator, gain };
}

function tone(
  audio: BeepAudioContext,
  output: unknown,
  frequency: number,
  start: number,
  length: number,
) {
  const oscillator = audio.createOscillator();
  const gain = audio.createGain();
  oscillator.connect(gain);
  gain.connect(output);
  oscillator.type = "sine";
  oscillator.frequency.value = frequency;
  gain.gain.setValueAtTime(BEEP_LEVEL, start);
  gain.gain.exponentialRampToValueAtTime(BEEP_FLOOR, start + length);
  oscillator.start(start);
  oscillator.stop(start + length);
  return { oscillator, gain };
}
