// Test doubles for playback: an audio element whose play answers the test decides and
// that reports like a real one through its events, an audio context that records its tones on
// the monotonic clock, and small track fixtures. Both read the clock they are given.
import { createLocalDatabase } from "../library/database";
import { createLibrary, type Library } from "../library/library";
import type { QueueStore } from "../library/queue-store";
import type { Track } from "../library/track";
import type { SessionQueue } from "../playback/session/session-queue";
import type { BeepAudioContext, BeepGain, BeepOscillator } from "../playback/countdown/beeps";
import type { Clock } from "../playback/clock";
import type { PlaybackElement, PlaybackEngine } from "../playback/engine";
import type { EngineState } from "../playback/engine-state";
import { createPlayerCore, type PlayerCore } from "../playback/player-core";
import { DEFAULT_SETTINGS, type PlayerSettings } from "../playback/settings";

const MEDIA_ERR_SRC_NOT_SUPPORTED = 4;

export type PlayAnswer = "accept" | "refuse" | "hold";

const named = (name: string) => Object.assign(new Error(name), { name });

type ElementListener = (event: { timeStamp?: number }) => void;

export class FakeAudioElement implements PlaybackElement {
  currentTime = 0;
  duration = Number.NaN;
  volume = 1;
  paused = true;
  playbackRate = 1;
  defaultPlaybackRate = 1;
  preservesPitch = true;
  answer: PlayAnswer = "accept";
  /** Sources that fail to load, as a damaged file does: the start is refused after an error. */
  readonly brokenSources = new Set<string>();
  /** Loads each source gets that fail before it can play (WebKit's NotSupportedError). */
  readonly failingLoads = new Map<string, number>();
  error: { code: number } | null = null;
  /** Every source given to the element, in order. */
  readonly loads: string[] = [];
  /** Every accepted play: the source and the monotonic time it was asked for. */
  readonly plays: Array<{ src: string; at: number }> = [];
  readonly held: Array<{ accept(): void; refuse(error: Error): void }> = [];
  private source = "";
  private pending: Array<(error: Error) => void> = [];
  private readonly listeners = new Map<string, Set<ElementListener>>();

  constructor(private readonly now: () => number = () => 0) {}

  get src(): string {
    return this.source;
  }

  /** A new source stops what played, without a pause event, and drops starts still waiting. */
  set src(value: string) {
    const hadSource = this.source !== "";
    this.source = value;
    this.paused = true;
    // A load sets the rate back to the default, as a real element's does.
    this.playbackRate = this.defaultPlaybackRate;
    this.abortPending();
    this.error = null;
    if (hadSource) this.emit("emptied");
    if (value === "") return;
    this.loads.push(value);
    const failures = this.failingLoads.get(value) ?? 0;
    if (failures > 0) {
      this.failingLoads.set(value, failures - 1);
      // The element gives up on the source a moment later, as WebKit's media player does.
      setTimeout(() => {
        if (this.source !== value) return;
        this.error = { code: MEDIA_ERR_SRC_NOT_SUPPORTED };
        this.emit("error");
      }, 0);
    }
  }

  play(): Promise<void> {
    const src = this.source;
    const at = this.now();
    // A refused start (the browser's policy) never leaves the paused state.
    if (this.answer === "refuse") return Promise.reject(named("NotAllowedError"));
    if (this.error !== null) return Promise.reject(named("NotSupportedError"));
    if (this.brokenSources.has(src)) {
      this.emit("error");
      return Promise.reject(named("NotSupportedError"));
    }
    const wasPaused = this.paused;
    this.paused = false;
    if (wasPaused) this.emit("play");
    if (this.answer === "hold") {
      return new Promise((resolve, reject) => {
        let settled = false;
        const refuse = (error: Error) => {
          if (settled) return;
          settled = true;
          reject(error);
        };
        this.pending.push(refuse);
        this.held.push({
          accept: () => {
            if (settled) return;
            settled = true;
            this.plays.push({ src, at });
            this.emit("playing");
            resolve();
          },
          refuse,
        });
      });
    }
    this.plays.push({ src, at });
    this.emit("playing");
    return Promise.resolve();
  }

  pause(): void {
    this.abortPending();
    if (this.paused) return;
    this.paused = true;
    this.emit("pause");
  }

  load(): void {}

  removeAttribute(name: string): void {
    if (name === "src") this.src = "";
  }

  addEventListener(type: string, listener: ElementListener): void {
    const set = this.listeners.get(type) ?? new Set();
    set.add(listener);
    this.listeners.set(type, set);
  }

  removeEventListener(type: string, listener: ElementListener): void {
    this.listeners.get(type)?.delete(listener);
  }

  /** Reports `type`, as reported at `timeStamp` (now unless given). */
  emit(type: string, timeStamp = this.now()): void {
    for (const listener of this.listeners.get(type) ?? []) listener({ timeStamp });
  }

  /**
   * The current play runs to its end: paused, then ended, as the element reports it; `reportedAt`
   * is when the element reported it, for a page that gets to the report late.
   */
  end(reportedAt = this.now()): void {
    if (!this.paused) {
      this.paused = true;
      this.emit("pause", reportedAt);
    }
    this.emit("ended", reportedAt);
  }

  /** The element stops by itself (the audio device went away). */
  stopByItself(): void {
    this.pause();
  }

  playedSources(): string[] {
    return this.plays.map((play) => play.src);
  }

  private abortPending(): void {
    const pending = this.pending;
    this.pending = [];
    for (const refuse of pending) refuse(named("AbortError"));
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
  /** Connections between nodes made and not yet undone: what keeps finished nodes alive. */
  connections = 0;
  /** Silent tones (wake-ups on the audio clock). */
  readonly silentTones: RecordedTone[] = [];
  private offset = 0;
  private runningSince = 0;

  constructor(
    private readonly resumeDelayMs = 0,
    private readonly now: () => number = () => 0,
  ) {}

  get currentTime(): number {
    if (this.state !== "running") return this.offset;
    return this.offset + (this.now() - this.runningSince) / 1000;
  }

  resume(): Promise<void> {
    this.resumeCalls++;
    return new Promise((resolve) => {
      setTimeout(() => {
        if (this.state !== "running") {
          this.runningSince = this.now();
          this.state = "running";
        }
        resolve();
      }, this.resumeDelayMs);
    });
  }

  suspendCalls = 0;

  suspend(): Promise<void> {
    this.suspendCalls++;
    this.suspendByTheSystem();
    return Promise.resolve();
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
        if (output === null) context.connections++;
        output = destination as BeepGain;
      },
      disconnect: () => {
        if (output !== null) context.connections--;
        output = null;
      },
      start(when: number) {
        tone.start = when;
        tone.startsAtMs = context.now() + (when - context.currentTime) * 1000;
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
    let connected = false;
    return {
      gain: {
        value: 1,
        setValueAtTime: () => undefined,
        exponentialRampToValueAtTime: () => undefined,
      },
      connect: () => {
        if (!connected) this.connections++;
        connected = true;
      },
      disconnect: () => {
        if (connected) this.connections--;
        connected = false;
      },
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
    file: { name: `${id}.mp3` } as File,
  };
}

export function makeTracks(ids: string, durationSeconds = 60): Track[] {
  return ids.split("").map((id) => makeTrack(id, durationSeconds));
}

export interface PlaybackHarness {
  element: FakeAudioElement;
  library: Library;
  core: PlayerCore;
  /** The library's list and the session's reading of it. */
  store: QueueStore & SessionQueue;
  engine: PlaybackEngine;
  state: EngineState;
  contexts: FakeAudioContext[];
  /** Calls of the stored-queue clearing and of the saved-playlists clearing, in order. */
  storageCalls: string[];
  tones(): RecordedTone[];
  dispose(): void;
}

/**
 * A fresh player core over a fresh library, on the (faked) monotonic clock. `lateByMs`
 * delivers every timer that much late, as a busy or throttled page does. A session starts at
 * once (no countdown before a routine) unless `settings` asks for one.
 */
export function setupPlayback(
  options: {
    lateByMs?: number;
    resumeDelayMs?: number;
    stallAfterMs?: number;
    settings?: Partial<PlayerSettings>;
  } = {},
): PlaybackHarness {
  // Never started, so nothing is read or stored.
  const library = createLibrary({ database: createLocalDatabase() });
  const late = options.lateByMs ?? 0;
  const clock: Clock = {
    now: () => performance.now(),
    setTimeout: (run, ms) => setTimeout(run, ms + late),
    clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
  };
  const element = new FakeAudioElement(clock.now);
  const contexts: FakeAudioContext[] = [];
  const storageCalls: string[] = [];
  const core = createPlayerCore({
    element,
    library,
    clock,
    // The fake's clock moves only when a test moves it; tests of stalls set their own limit.
    stallAfterMs: options.stallAfterMs ?? Number.POSITIVE_INFINITY,
    makeUrl: (file) => `blob:rivo/fresh-${(file as { name?: string }).name ?? ""}`,
    revokeUrl: () => {},
    createAudioContext: () => {
      const context = new FakeAudioContext(options.resumeDelayMs, clock.now);
      contexts.push(context);
      return context;
    },
    clearStoredQueue: async () => {
      storageCalls.push("clearStoredQueue");
    },
    clearAllPlaylists: () => {
      storageCalls.push("clearAllPlaylists");
    },
    settings: { ...DEFAULT_SETTINGS, countdownSeconds: 0, ...options.settings },
  });
  return {
    element,
    library,
    core,
    store: { ...library.queue, ...core.queueStore },
    engine: core.engine,
    state: core.engine.state,
    contexts,
    storageCalls,
    tones: () => contexts.flatMap((context) => context.tones),
    dispose() {
      core.dispose();
    },
  };
}

/** Hides these tracks of the queue, as the queue editor's hide buttons would one by one. */
export function hideTracks(
  target: { engine: Pick<PlaybackEngine, "send"> },
  ids: Iterable<string>,
): void {
  void target.engine.send({ type: "queueEdited", edit: { kind: "restoreHidden" } });
  for (const id of ids)
    void target.engine.send({ type: "queueEdited", edit: { kind: "hide", id } });
}

/**
 * Moves the current position to `index` as the coach would, with next and previous (hidden
 * tracks are passed over); the session decides the position, so a test cannot set it.
 */
export async function stepTo(h: Pick<PlaybackHarness, "engine" | "store">, index: number) {
  for (let tries = h.store.queue.value.length; tries > 0; tries--) {
    const at = h.store.currentIndex.value;
    if (at === index) return;
    await h.engine.send({ type: at < index ? "next" : "previous" });
  }
  throw new Error(`No step reaches position ${index}`);
}

/** The names of the session's confirmation dialogs that are open now. */
export function openDialogNames(core: PlayerCore): string[] {
  return Object.entries(core.controls.dialogs)
    .filter(([, open]) => open.value)
    .map(([name]) => name);
}
