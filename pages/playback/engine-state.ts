// What the screens read of the engine: read-only views of the session's snapshot, the element's
// facts, the countdown and the coach's settings. Nothing here can be written.
import { computed, type ReadonlySignal } from "@preact/signals-core";
import type { Track } from "../library/track";
import type { MediaState } from "./element/element-driver";
import type { GapCountdown } from "./countdown/gap-countdown";
import type { SessionTally } from "./session/session-tally";
import { inCountdown, isActive, progressOf } from "./session/session-moves";
import type {
  PendingStep,
  SessionSettings,
  SessionSnapshot,
  SessionState,
} from "./session/session-snapshot";

export type { PendingStep } from "./session/session-snapshot";

/** What the session really did so far: how long it ran, plays run to their end, plays skipped. */
export interface SessionSummary {
  /** Its music and its countdowns, not its pauses. */
  playedSeconds: number;
  plays: number;
  skips: number;
}

export type EnginePhase = "gap" | "playing" | "complete" | "paused" | "ready" | "empty";

export interface EngineState {
  /** The session as the machine holds it. */
  session: ReadonlySignal<SessionState>;
  /** What the audio element last reported: playing, or about to. */
  isPlaying: ReadonlySignal<boolean>;
  /** A start has waited a while for its sound (a large track still loading). */
  loading: ReadonlySignal<boolean>;
  /** The element is moving to a new position. */
  seeking: ReadonlySignal<boolean>;
  playbackPosition: ReadonlySignal<number>;
  /**
   * The position in whole seconds, as the screens show it: it changes once a second, where the
   * element's time updates come several times a second, so a playing screen renders once a second.
   */
  shownSecond: ReadonlySignal<number>;
  trackDuration: ReadonlySignal<number>;
  volume: ReadonlySignal<number>;
  muted: ReadonlySignal<boolean>;
  /** The current track's loudness levelling, in dB; 0 plays it as it is. */
  levelGainDb: ReadonlySignal<number>;
  /** The routine's fade before its end point: 1 until it begins, 0 at the end point. */
  routineLevel: ReadonlySignal<number>;
  gapSeconds: ReadonlySignal<number>;
  rounds: ReadonlySignal<number>;
  backToBack: ReadonlySignal<boolean>;
  currentRound: ReadonlySignal<number>;
  secondPlayDone: ReadonlySignal<boolean>;
  countdownActive: ReadonlySignal<boolean>;
  countdownRemaining: ReadonlySignal<number>;
  /** The gap's countdown stands still until the coach resumes it. */
  countdownHeld: ReadonlySignal<boolean>;
  pendingStep: ReadonlySignal<PendingStep | null>;
  /** The routine the audio element holds (the one that played or plays). */
  loadedRoutine: ReadonlySignal<Track | null>;
  lastBeepValue: ReadonlySignal<number>;
  sessionActive: ReadonlySignal<boolean>;
  sessionComplete: ReadonlySignal<boolean>;
  /** The routines marked finished. */
  playedTrackIds: ReadonlySignal<ReadonlySet<string>>;
  /** The track the session last gave up on and skipped, until the coach dismisses the notice. */
  skippedTrack: ReadonlySignal<Track | null>;
  /** The countdown leads into a new round (the round counter has already moved on). */
  countdownIntoNewRound: ReadonlySignal<boolean>;
  phase: ReadonlySignal<EnginePhase>;
  /** Counted up to the last time the music stopped: complete once the session is. */
  summary: ReadonlySignal<SessionSummary>;
}

export const DEFAULT_VOLUME = 80;
export const DEFAULT_GAP_SECONDS = 10;
export const DEFAULT_REPEATS = 1;

export interface EngineViewSources {
  snapshot: ReadonlySignal<SessionSnapshot>;
  media: MediaState;
  countdown: GapCountdown;
  settings: ReadonlySignal<SessionSettings>;
  volume: ReadonlySignal<number>;
  muted: ReadonlySignal<boolean>;
  levelGainDb: ReadonlySignal<number>;
  currentTrack: ReadonlySignal<Track | null>;
  /** The routine the element holds. */
  loadedRoutine: ReadonlySignal<Track | null>;
  tally: ReadonlySignal<SessionTally>;
}

/** The session a preview waits in front of counts as the session. */
const sessionBehind = (session: SessionState): SessionState =>
  session.kind === "preview" ? session.behind : session;

export function createEngineViews(sources: EngineViewSources): EngineState {
  const { snapshot, media, settings } = sources;
  const session = computed(() => snapshot.value.session, { name: "session" });
  const behind = computed(() => sessionBehind(session.value));
  const progress = computed(() => progressOf(behind.value));
  const countdownActive = computed(() => inCountdown(session.value), { name: "countdownActive" });
  const pendingStep = computed(() => {
    const now = session.value;
    return now.kind === "gap" || now.kind === "leadIn" ? now.pending : null;
  });
  const sessionActive = computed(() => isActive(behind.value), { name: "sessionActive" });
  const sessionComplete = computed(() => behind.value.kind === "complete");
  // The element's figures belong to the routine it holds; once another routine is current (a new
  // session, a cleared queue) they are not that routine's. A countdown keeps the ended play shown
  // while the next routine waits in the element.
  const showsElement = computed(() => {
    const current = sources.currentTrack.value;
    if (!current) return false;
    return countdownActive.value || sources.loadedRoutine.value?.id === current.id;
  });
  const position = computed(() => (showsElement.value ? media.position.value : 0), {
    name: "playbackPosition",
  });
  const duration = computed(() => (showsElement.value ? media.duration.value : 0), {
    name: "trackDuration",
  });
  return {
    session,
    isPlaying: media.isPlaying,
    loading: media.loading,
    seeking: media.seeking,
    playbackPosition: position,
    shownSecond: computed(
      () => (Number.isFinite(position.value) ? Math.floor(position.value) : 0),
      { name: "shownSecond" },
    ),
    trackDuration: duration,
    volume: sources.volume,
    muted: sources.muted,
    levelGainDb: sources.levelGainDb,
    routineLevel: media.routineLevel,
    gapSeconds: computed(() => settings.value.gapSeconds),
    rounds: computed(() => settings.value.rounds),
    backToBack: computed(() => settings.value.backToBack),
    currentRound: computed(() => progress.value.round, { name: "currentRound" }),
    secondPlayDone: computed(() => progress.value.secondPlay),
    countdownActive,
    countdownRemaining: sources.countdown.remaining,
    countdownHeld: computed(() => {
      const now = session.value;
      return now.kind === "gap" && now.held !== undefined;
    }),
    pendingStep,
    loadedRoutine: sources.loadedRoutine,
    lastBeepValue: sources.countdown.lastBeep,
    sessionActive,
    sessionComplete,
    playedTrackIds: computed(() => snapshot.value.played, { name: "playedTrackIds" }),
    skippedTrack: computed(() => snapshot.value.skipped),
    countdownIntoNewRound: computed(() => pendingStep.value?.kind === "round"),
    summary: computed(
      () => {
        const { playedMs, plays, skips } = sources.tally.value;
        return { playedSeconds: playedMs / 1000, plays, skips };
      },
      { name: "sessionSummary" },
    ),
    phase: computed<EnginePhase>(
      () => {
        if (countdownActive.value) return "gap";
        if (media.isPlaying.value) return "playing";
        if (sessionComplete.value) return "complete";
        if (sessionActive.value) return "paused";
        return sources.currentTrack.value ? "ready" : "empty";
      },
      { name: "enginePhase" },
    ),
  };
}
