// The playback side of the player, built once at page start: the queue store, the engine over the
// page's audio element, the settings record, the session timing, the guarded controls and the
// queue operations.
import { correctDuration } from "../library/measured-duration";
import { createQueueStore, type QueueStore } from "../library/queue-store";
import type { BeepAudioContext } from "./beeps";
import { systemClock, type Clock } from "./clock";
import { createPlaybackEngine, type PlaybackElement, type PlaybackEngine } from "./engine";
import { createQueueOperations, type QueueOperations } from "./queue-operations";
import {
  createSessionControls,
  createSessionDialogs,
  type SessionControls,
} from "./session-controls";
import { createSettingsStore, type SettingsStore } from "./settings";
import { createSessionTiming, type SessionTiming } from "./timing";

export interface PlayerCoreOptions {
  element: PlaybackElement;
  clock?: Clock;
  createAudioContext?: () => BeepAudioContext | null;
  stallAfterMs?: number;
  makeUrl?: (file: File) => string;
  revokeUrl?: (url: string) => void;
  clearStoredQueue?: () => Promise<void>;
  clearAllPlaylists?: () => void;
}

export interface PlayerCore {
  queueStore: QueueStore;
  engine: PlaybackEngine;
  settings: SettingsStore;
  timing: SessionTiming;
  controls: SessionControls;
  queueOperations: QueueOperations;
  dispose(): void;
}

export function createPlayerCore(options: PlayerCoreOptions): PlayerCore {
  const clock = options.clock ?? systemClock;
  const store = createQueueStore();
  const engine = createPlaybackEngine({
    element: options.element,
    store,
    clock,
    createAudioContext: options.createAudioContext,
    stallAfterMs: options.stallAfterMs,
    makeUrl: options.makeUrl,
    revokeUrl: options.revokeUrl,
    onPlayedToEnd: (track, seconds) => correctDuration(store, track, seconds),
  });
  const settings = createSettingsStore(engine);
  return {
    queueStore: store,
    engine,
    settings,
    timing: createSessionTiming(engine.state, store),
    controls: createSessionControls({
      engine,
      store,
      settings: settings.settings,
      dialogs: createSessionDialogs(),
      clock,
    }),
    queueOperations: createQueueOperations({
      engine,
      store,
      clearStoredQueue: options.clearStoredQueue,
      clearAllPlaylists: options.clearAllPlaylists,
    }),
    dispose: () => engine.dispose(),
  };
}
