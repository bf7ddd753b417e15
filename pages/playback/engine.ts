// The playback engine: the wiring between the session machine, the element driver, the gap
// countdown and the queue store. One snapshot of the session, written only by `send`; the screens
// read views of it. Keys, buttons and the desktop send commands; the element's facts come back the
// same way.
import { batch, computed, effect, signal, type ReadonlySignal } from "@preact/signals-core";
import type { QueueStore } from "../library/queue-store";
import type { Track } from "../library/track";
import { defaultAudioContext, type BeepAudioContext } from "./countdown/beeps";
import type { Booster } from "./element/booster";
import { systemClock, type Clock } from "./clock";
import { createElementDriver } from "./element/element-driver";
import { createEngineViews, DEFAULT_VOLUME, type EngineState } from "./engine-state";
import { createGapCountdown } from "./countdown/gap-countdown";
import type { PlaybackElement } from "./element/playback-element";
import { createPressGuard, type PressGuard } from "./inputs/press-guard";
import { transition } from "./session/session-machine";
import { inCountdown, isActive } from "./session/session-moves";
import { EMPTY_TALLY, tallyClock, tallyEvent } from "./session/session-tally";
import {
  INITIAL_SNAPSHOT,
  type SessionEvent,
  type SessionSettings,
  type SessionWorld,
} from "./session/session-snapshot";
import { createEffectRunner } from "./engine-effects";
import { createSessionQueue, type SessionQueue } from "./session/session-queue";

export type { PlaybackElement } from "./element/playback-element";
export type { SessionCommand, SessionSettings } from "./session/session-snapshot";

export interface PlaybackEngineOptions {
  element: PlaybackElement;
  store: QueueStore;
  /** The coach's choices the session follows, read at the moment they matter. */
  settings: ReadonlySignal<SessionSettings>;
  clock?: Clock;
  createAudioContext?: () => BeepAudioContext | null;
  /** How long a wanted play's clock may stand still before the track is reloaded. */
  stallAfterMs?: number;
  /** A fresh object URL of a track's file, for the last try at a track that will not play. */
  makeUrl?: (file: File) => string;
  revokeUrl?: (url: string) => void;
  /** A play ran to its end after `seconds`: the length the track really has. */
  onPlayedToEnd?: (track: Track, seconds: number) => void;
  /** The current track's loudness levelling, dB. */
  levelGainDb?: ReadonlySignal<number>;
  /** Gain above full scale after the element; null where there is none (the gain stops at 1). */
  createBooster?: (element: PlaybackElement) => Booster | null;
  volume?: number;
}

export interface PlaybackEngine {
  state: EngineState;
  /** The queue with the session's place and marks in it. */
  queue: SessionQueue;
  /** Carries the command out; settles once the element has answered any play it asked for. */
  send(command: SessionEvent): Promise<void>;
  setVolume(percent: number): void;
  toggleMute(): void;
  setMuted(muted: boolean): void;
  /** Ignores the echo of a double tap; shared by the start buttons and the keys. */
  pressGuard: PressGuard;
  dispose(): void;
}

export function createPlaybackEngine(options: PlaybackEngineOptions): PlaybackEngine {
  const { store, settings } = options;
  const clock = options.clock ?? systemClock;
  const snapshot = signal(INITIAL_SNAPSHOT, { name: "sessionSnapshot" });
  const tally = signal(EMPTY_TALLY, { name: "sessionTally" });
  const volume = signal(DEFAULT_VOLUME, { name: "volume" });
  const muted = signal(false, { name: "muted" });
  const levelGainDb = options.levelGainDb ?? computed(() => 0);
  const driver = createElementDriver({
    ...options,
    clock,
    volume,
    muted,
    levelGainDb,
    report: (fact) => void send(fact),
  });
  const countdown = createGapCountdown({
    clock,
    createAudioContext: options.createAudioContext ?? defaultAudioContext,
    onZero: () => void send({ type: "countdownZero" }),
    startLeadMs: () => driver.startLeadMs(),
  });

  const queue = createSessionQueue(store, snapshot);
  const context = (): SessionWorld => ({
    queue: store.queue.peek(),
    settings: settings.peek(),
    playing: driver.media.isPlaying.peek(),
    heldUrl: driver.heldUrl(),
    fading: driver.media.fading.peek(),
    routineFadeSeconds: driver.routineFadeSeconds(),
    countdownLeft: countdown.remaining.peek(),
  });

  const carryOut = createEffectRunner({ store, driver, countdown, send: (event) => send(event) });

  // Events that arrive while effects are carried out wait their turn, so each transition sees
  // the snapshot its predecessor left.
  const waiting: SessionEvent[] = [];
  let busy = false;
  function send(event: SessionEvent): Promise<void> {
    waiting.push(event);
    if (busy) return Promise.resolve();
    busy = true;
    const answers: Promise<void>[] = [];
    try {
      for (let next = waiting.shift(); next; next = waiting.shift()) {
        const before = snapshot.peek();
        const [after, effects] = transition(before, next, context());
        batch(() => {
          snapshot.value = after;
          tally.value = tallyEvent(tally.peek(), next, before.session, after.session);
          for (const effect of effects) {
            const answer = carryOut(effect);
            if (answer) answers.push(answer);
          }
        });
      }
    } finally {
      busy = false;
    }
    return Promise.all(answers).then(() => {});
  }

  // The beeps fade with the music when the coach stops everything.
  const stopBeepFade = effect(() => countdown.setBeepLevel(driver.media.fadeLevel.value));
  // The session's time runs with its music and its countdowns, not while it waits or a preview
  // plays in front of it.
  const stopTallyClock = effect(() => {
    const session = snapshot.value.session;
    const running = isActive(session) && (driver.media.isPlaying.value || inCountdown(session));
    tally.value = tallyClock(tally.peek(), running, clock.now());
  });
  // An edit of the playing routine (saved from its sheet) takes effect at once.
  const stopRoutineEdits = effect(() => {
    const current = queue.currentTrack.value;
    const loaded = driver.loadedRoutine.peek();
    if (snapshot.peek().session.kind === "preview") return;
    if (!current || !loaded || current === loaded || current.id !== loaded.id) return;
    driver.edited(current);
  });

  const setVolume = (percent: number) => {
    if (Number.isFinite(percent)) volume.value = Math.min(100, Math.max(0, Math.round(percent)));
  };
  setVolume(options.volume ?? DEFAULT_VOLUME);

  return {
    state: createEngineViews({
      snapshot,
      media: driver.media,
      countdown,
      settings,
      volume,
      muted,
      levelGainDb,
      currentTrack: queue.currentTrack,
      loadedRoutine: driver.loadedRoutine,
      tally,
    }),
    queue,
    send,
    setVolume,
    toggleMute: () => void (muted.value = !muted.value),
    setMuted: (value) => void (muted.value = value),
    pressGuard: createPressGuard(clock),
    dispose() {
      countdown.cancel();
      stopBeepFade();
      stopTallyClock();
      stopRoutineEdits();
      driver.dispose();
    },
  };
}
