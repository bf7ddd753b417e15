// The engine's live state, in signals every screen reads. Only the playback folder writes them.
import { computed, signal, type ReadonlySignal, type Signal } from "@preact/signals-core";
import type { Track } from "../library/track";

/** What runs when the gap countdown reaches zero; its target is fixed when the play ends. */
export type PendingStep =
  | { kind: "replay"; track: Track | null; index: number }
  | { kind: "next"; track: Track | null; index: number }
  | { kind: "round"; track: Track | null; index: number }
  /** The countdown before a routine that the coach started: then the track plays from where it stands. */
  | { kind: "start"; track: Track | null; index: number };

export type EnginePhase = "gap" | "playing" | "complete" | "paused" | "ready" | "empty";

export interface EngineState {
  /** What the audio element last reported: playing, or about to. */
  isPlaying: Signal<boolean>;
  /** A start has waited a while for its sound (a large track still loading). */
  loading: Signal<boolean>;
  /** The element is moving to a new position. */
  seeking: Signal<boolean>;
  playbackPosition: Signal<number>;
  /**
   * The position in whole seconds, as the screens show it: it changes once a second, where the
   * element's time updates come several times a second, so a playing screen renders once a second.
   */
  shownSecond: ReadonlySignal<number>;
  trackDuration: Signal<number>;
  liveVolume: Signal<number>;
  muted: Signal<boolean>;
  /** The current track's loudness levelling, in dB; 0 plays it as it is. */
  levelGainDb: Signal<number>;
  /** The routine's fade before its end point: 1 until it begins, 0 at the end point. */
  routineLevel: Signal<number>;
  liveGapSeconds: Signal<number>;
  liveRepeats: Signal<number>;
  liveBackToBack: Signal<boolean>;
  currentRound: Signal<number>;
  secondPlayDone: Signal<boolean>;
  countdownActive: Signal<boolean>;
  countdownRemaining: Signal<number>;
  pendingStep: Signal<PendingStep | null>;
  lastBeepValue: Signal<number>;
  sessionActive: Signal<boolean>;
  sessionComplete: Signal<boolean>;
  /** The track the session last gave up on and skipped, until the coach dismisses the notice. */
  skippedTrack: Signal<Track | null>;
  /** The countdown leads into a new round (the round counter has already moved on). */
  countdownIntoNewRound: ReadonlySignal<boolean>;
  phase: ReadonlySignal<EnginePhase>;
}

export const DEFAULT_VOLUME = 80;
export const DEFAULT_GAP_SECONDS = 10;
export const DEFAULT_REPEATS = 1;

export function createEngineState(currentTrack: ReadonlySignal<Track | null>): EngineState {
  const isPlaying = signal(false, { name: "isPlaying" });
  const countdownActive = signal(false, { name: "countdownActive" });
  const pendingStep = signal<PendingStep | null>(null, { name: "pendingStep" });
  const sessionActive = signal(false, { name: "sessionActive" });
  const sessionComplete = signal(false, { name: "sessionComplete" });
  const playbackPosition = signal(0, { name: "playbackPosition" });
  return {
    isPlaying,
    loading: signal(false, { name: "loading" }),
    seeking: signal(false, { name: "seeking" }),
    playbackPosition,
    shownSecond: computed(
      () => (Number.isFinite(playbackPosition.value) ? Math.floor(playbackPosition.value) : 0),
      { name: "shownSecond" },
    ),
    trackDuration: signal(0, { name: "trackDuration" }),
    liveVolume: signal(DEFAULT_VOLUME, { name: "liveVolume" }),
    muted: signal(false, { name: "muted" }),
    levelGainDb: signal(0, { name: "levelGainDb" }),
    routineLevel: signal(1, { name: "routineLevel" }),
    liveGapSeconds: signal(DEFAULT_GAP_SECONDS, { name: "liveGapSeconds" }),
    liveRepeats: signal(DEFAULT_REPEATS, { name: "liveRepeats" }),
    liveBackToBack: signal(false, { name: "liveBackToBack" }),
    currentRound: signal(1, { name: "currentRound" }),
    secondPlayDone: signal(false, { name: "secondPlayDone" }),
    countdownActive,
    countdownRemaining: signal(0, { name: "countdownRemaining" }),
    pendingStep,
    lastBeepValue: signal(-1, { name: "lastBeepValue" }),
    sessionActive,
    sessionComplete,
    skippedTrack: signal<Track | null>(null, { name: "skippedTrack" }),
    countdownIntoNewRound: computed(
      () => countdownActive.value && pendingStep.value?.kind === "round",
      { name: "countdownIntoNewRound" },
    ),
    phase: computed<EnginePhase>(
      () => {
        if (countdownActive.value) return "gap";
        if (isPlaying.value) return "playing";
        if (sessionComplete.value) return "complete";
        if (sessionActive.value) return "paused";
        return currentTrack.value ? "ready" : "empty";
      },
      { name: "enginePhase" },
    ),
  };
}
