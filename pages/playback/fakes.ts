// Test doubles for the playback folder: an audio element whose play answers the test decides, an
// audio context that records its tones on the monotonic clock, and small track fixtures.
import { followCurrentTrack, resetCollections } from "../library/collections";
import type { Track } from "../library/track";
import type { BeepAudioContext, BeepGain, BeepOscillator } from "./beeps";
import type { Clock } from "./clock";
import { createPlaybackEngine, type PlaybackElement, type PlaybackEngine } from "./engine";
import type { EngineState } from "./engine-state";
import { createPlayerCore, type PlayerCore } from "./player-core";

export type PlayAnswer = "accept" | "refuse" | "hold";

export class FakeAudioElement implements PlaybackElement {
  src = "";
  currentTime = 0;
  duration = Number.NaN;
  volume = 1;
  paused = true;
  answer: PlayAnswer = "accept";
  /** Every accepted play: the source and the monotonic time it was asked for. */
  readonly plays: Array<{ src: string; at: number }> = [];
  readonly held: Array<{ accept(): void; refuse(error: Error): void }> = [];
  private readonly listeners = new Map<string, Set<() => void>>();

  play(): Promise<void> {
    const src = this.src;
    const at = performance.now();
    if (this.answer === "refuse") return Promise.reject(new Error("NotAllowedError"));
    if (this.answer === "hold") {
      return new Promise((resolve, reject) => {
        this.held.push({
          accept: () => {
            this.paused = false;
            this.plays.push({ src, at });
            resolve();
          },
          refuse: reject,
        });
      });
    }
    this.paused = false;
    this.plays.push({ src, at });
    return Promise.resolve();
  }

  pause(): void {
    this.paused = true;
  }

  load(): void {}

  removeAttribute(name: string): void {
    if (name === "src") this.src = "";
  }

  addEventListener(type: string, listener: () => void): void {
    const set = this.listeners.get(type) ?? new Set();
    set.add(listener);
    this.listeners.set(type, set);
  }

  removeEventListener(type: string, listener: () => void): void {
    this.listeners.get(type)?.delete(listener);
  }

  emit(type: string): void {
    for (const listener of this.listeners.get(type) ?? []) listener();
  }

  /** The current play runs to its end. */
  end(): void {
    this.paused = true;
    this.emit("ended");
  }

  playedSources(): string[] {
    return this.plays.map((play) => play.src);
  }
}

export interface RecordedTone {
  frequency: number;
  type: string;
  /** Audio-clock start and stop. */
  start: number;
  stop: number;
  /** The start mapped back onto the monotonic clock when it was placed. */
  startsAtMs: number;
  silenced: boolean;
}

export class FakeAudioContext implements BeepAudioContext {
  state = "suspended";
  readonly destination = {};
  resumeCalls = 0;
  /** Tones that reach the output at a level above zero: the beeps a coach hears. */
  readonly tones: RecordedTone[] = [];
  /** Silent tones (wake-ups on the audio clock). */
  readonly silentTones: RecordedTone[] = [];
  private offset = 0;
  private runningSince = 0;

  constructor(private readonly resumeDelayMs = 0) {}

  get currentTime(): number {
    if (this.state !== "running") return this.offset;
    return this.offset + (performance.now() - this.runningSince) / 1000;
  }

  resume(): Promise<void> {
    this.resumeCalls++;
    return new Promise((resolve) => {
      setTimeout(() => {
        if (this.state !== "running") {
          this.runningSince = performance.now();
          this.state = "running";
        }
        resolve();
      }, this.resumeDelayMs);
    });
  }

  /** What the system does to a context left idle. */
  suspendByTheSystem(): void {
    this.offset = this.currentTime;
    this.state = "suspended";
  }

  createOscillator(): BeepOscillator {
    const tone: RecordedTone = {
      frequency: 0,
      type: "",
      start: Number.NaN,
      stop: Number.NaN,
      startsAtMs: Number.NaN,
      silenced: false,
    };
    const context = this;
    let output: BeepGain | null = null;
    return {
      get type() {
        return tone.type;
      },
      set type(value: string) {
        tone.type = value;
      },
      frequency: {
        get value() {
          return tone.frequency;
        },
        set value(value: number) {
          tone.frequency = value;
        },
      },
      onended: null as ((event: Event) => unknown) | null,
      connect: (destination: unknown) => {
        output = destination as BeepGain;
      },
      start(when: number) {
        tone.start = when;
        tone.startsAtMs = performance.now() + (when - context.currentTime) * 1000;
        (output?.gain.value === 0 ? context.silentTones : context.tones).push(tone);
      },
      stop(this: BeepOscillator, when: number) {
        if (Number.isNaN(tone.stop)) {
          tone.stop = when;
          // "ended" comes from the audio clock, never late like a throttled page's timers.
          const oscillator = this;
          setTimeout(
            () => {
              if (!tone.silenced) oscillator.onended?.(new Event("ended"));
            },
            Math.max(0, (when - context.currentTime) * 1000),
          );
        } else {
          tone.silenced = true;
        }
      },
    };
  }

  createGain(): BeepGain {
    return {
      gain: {
        value: 1,
        setValueAtTime: () => undefined,
        exponentialRampToValueAtTime: () => undefined,
      },
      connect: () => undefined,
      disconnect: () => undefined,
    };
  }
}

export function makeTrack(id: string, durationSeconds = 60, url = `blob:rivo/${id}`): Track {
  return {
    id,
    title: `Title ${id}`,
    fileName: `${id}.mp3`,
    url,
    durationSeconds,
    uploadedAt: "2024-05-01T09:30:00.000Z",
    file: {} as File,
  };
}

export function makeTracks(ids: string, durationSeconds = 60): Track[] {
  return ids.split("").map((id) => makeTrack(id, durationSeconds));
}

export interface PlaybackHarness {
  element: FakeAudioElement;
  core: PlayerCore;
  engine: PlaybackEngine;
  state: EngineState;
  contexts: FakeAudioContext[];
  /** Calls of the stored-queue clearing and of the saved-playlists clearing, in order. */
  storageCalls: string[];
  tones(): RecordedTone[];
  dispose(): void;
}

/**
 * A fresh player core over fresh collections, on the (faked) monotonic clock. `lateByMs`
 * delivers every timer that much late, as a busy or throttled page does.
 */
export function setupPlayback(
  options: { lateByMs?: number; resumeDelayMs?: number } = {},
): PlaybackHarness {
  resetCollections();
  const stopFollowing = followCurrentTrack();
  const element = new FakeAudioElement();
  const contexts: FakeAudioContext[] = [];
  const storageCalls: string[] = [];
  const late = options.lateByMs ?? 0;
  const clock: Clock = {
    now: () => performance.now(),
    setTimeout: (run, ms) => setTimeout(run, ms + late),
    clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
  };
  const core = createPlayerCore({
    element,
    clock,
    createAudioContext: () => {
      const context = new FakeAudioContext(options.resumeDelayMs);
      contexts.push(context);
      return context;
    },
    clearStoredQueue: async () => {
      storageCalls.push("clearStoredQueue");
    },
    clearAllPlaylists: () => {
      storageCalls.push("clearAllPlaylists");
    },
  });
  return {
    element,
    core,
    engine: core.engine,
    state: core.engine.state,
    contexts,
    storageCalls,
    tones: () => contexts.flatMap((context) => context.tones),
    dispose() {
      core.dispose();
      stopFollowing();
    },
  };
}
