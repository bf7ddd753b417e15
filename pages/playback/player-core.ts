// The playback side of the player, built once at page start over the library's queue store: the
// engine over the page's audio element, the settings record, the session timing, the guarded
// controls and the queue operations.
import type { Library } from "../library/library";
import { createTrackAnalyser, type TrackAnalyser } from "../library/track-analyser";
import { createBeeper, defaultAudioContext, type BeepAudioContext } from "./countdown/beeps";
import { createElementBooster } from "./element/booster";
import { systemClock, type Clock } from "./clock";
import {
  createPlaybackEngine,
  type PlaybackElement,
  type PlaybackEngine,
  type PlaybackEngineOptions,
} from "./engine";
import { createQueueOperations, type QueueOperations } from "./queue-operations";
import { createInputRouter, type InputRouter } from "./inputs/router";
import { createSessionControls, type SessionControls } from "./inputs/session-controls";
import {
  createSettingsStore,
  DEFAULT_SETTINGS,
  sessionSettingsOf,
  type PlayerSettings,
  type SettingsStore,
} from "./settings";
import { computed } from "@preact/signals-core";
import { levelGainDb } from "./element/levelling";
import { createRoutineElement } from "./element/routine-element";
import { createTimerElement } from "./element/timer-element";
import { createSessionTiming, type SessionTiming } from "./timing";
import type { SessionQueue } from "./session/session-queue";

export interface PlayerCoreOptions {
  element: PlaybackElement;
  /** The page's library: its queue store is the queue the engine plays. */
  library: Library;
  clock?: Clock;
  createAudioContext?: () => BeepAudioContext | null;
  stallAfterMs?: number;
  makeUrl?: (file: File) => string;
  revokeUrl?: (url: string) => void;
  clearStoredQueue?: () => Promise<void>;
  clearAllPlaylists?: () => void;
  /** The settings to start from (a remembered record); the defaults when absent. */
  settings?: Readonly<PlayerSettings>;
  /** The live volume to start from; the record's default volume when absent. */
  volume?: number;
  createBooster?: PlaybackEngineOptions["createBooster"];
  /** Measures tracks' loudness; without one, nothing is measured. */
  analyser?: TrackAnalyser;
}

export interface PlayerCore {
  /** The queue as the screens read it: the list, with the session's place and marks. */
  queueStore: SessionQueue;
  engine: PlaybackEngine;
  settings: SettingsStore;
  timing: SessionTiming;
  /** The one input port every adapter speaks to. */
  router: InputRouter;
  controls: SessionControls;
  queueOperations: QueueOperations;
  analyser: TrackAnalyser;
  dispose(): void;
}

export function createPlayerCore(options: PlayerCoreOptions): PlayerCore {
  const clock = options.clock ?? systemClock;
  const { library } = options;
  const store = library.queue;
  const initial = options.settings ?? DEFAULT_SETTINGS;
  const settings = createSettingsStore(initial, (percent) => engine.setVolume(percent));
  const analyser =
    options.analyser ??
    createTrackAnalyser({
      measure: () => Promise.reject(new Error("No decoder")),
      logError: () => {},
    });
  // The playing track's levelling follows its measurement and the coach's setting.
  const levelling = computed(() => {
    const { levelLoudness, levelTargetLufs } = settings.settings.value;
    const analysis = analyser.analysisOf(library.session.current.value);
    return levelGainDb(analysis, levelTargetLufs, levelLoudness);
  });
  // A routine without music is played by its own clock beside the audio element.
  const timer = createTimerElement(
    clock,
    createBeeper(options.createAudioContext ?? defaultAudioContext, clock),
  );
  const engine = createPlaybackEngine({
    element: createRoutineElement(options.element, timer),
    store,
    settings: sessionSettingsOf(settings.settings),
    clock,
    createAudioContext: options.createAudioContext,
    stallAfterMs: options.stallAfterMs,
    makeUrl: options.makeUrl,
    revokeUrl: options.revokeUrl,
    onPlayedToEnd: (track, seconds) => library.correctDuration(track, seconds),
    levelGainDb: levelling,
    createBooster: options.createBooster ?? (() => createElementBooster(options.element)),
    volume: options.volume ?? initial.defaultVolume,
  });
  library.session.follow({
    current: engine.queue.currentTrack,
    sounding: computed(() => [
      engine.state.loadedRoutine.value,
      engine.state.pendingStep.value?.track,
    ]),
    edited: (track) => void engine.send({ type: "trackEdited", track }),
  });
  const router = createInputRouter({
    engine,
    settings: settings.settings,
    currentTrack: engine.queue.currentTrack,
    clock,
  });
  return {
    analyser,
    router,
    queueStore: engine.queue,
    engine,
    settings,
    timing: createSessionTiming(engine.state, engine.queue),
    controls: createSessionControls({ engine, router }),
    queueOperations: createQueueOperations({
      engine,
      store,
      importList: library.importList,
      clearStoredQueue: options.clearStoredQueue ?? (() => library.clearStoredQueue()),
      undo: library.undo,
      clearAllPlaylists: options.clearAllPlaylists ?? library.playlists.clearAllPlaylists,
    }),
    dispose() {
      router.dispose();
      engine.dispose();
    },
  };
}
