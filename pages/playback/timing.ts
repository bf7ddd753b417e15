// The session's numbers: total length, time left, up-next during a gap, track progress, and the
// two time formats. Pure functions of the state, exposed as computed values for the screens.
import { computed, type ReadonlySignal } from "@preact/signals-core";
import type { SessionQueue } from "./session/session-queue";
import { routineLength, routinePlayed } from "../library/routine";
import type { Track } from "../library/track";
import type { EngineState } from "./engine-state";
import { routineClock } from "./routine-clock";
import { END_OF_SESSION, roundLine, spotLine, whatNext, type WhatNext } from "./session/what-next";

export interface SessionPlan {
  /** The active tracks in queue order (N of them, D seconds together as their routines last). */
  active: readonly Track[];
  repeats: number;
  backToBack: boolean;
  gapSeconds: number;
}

export interface SessionPoint {
  round: number;
  /** Position of the current track among the active tracks; -1 when it is none of them. */
  activeIndex: number;
  /** The current routine's own length, also when it is not an active track. */
  currentDurationSeconds: number;
  secondPlayDone: boolean;
  /** Seconds heard of the current routine. */
  position: number;
  /** A gap countdown leads into the next round; the round counter has already moved on. */
  intoNewRound: boolean;
}

const finite = (value: number) => (Number.isFinite(value) ? value : 0);
/** A routine plays from its start point to its end point at its tempo. */
const sumDurations = (tracks: readonly Track[]) =>
  tracks.reduce((sum, track) => sum + finite(routineLength(track)), 0);
const playsPerTrack = (plan: SessionPlan) => (plan.backToBack ? 2 : 1);

export function sessionTotal(plan: SessionPlan): number {
  const n = plan.active.length;
  const b = playsPerTrack(plan);
  const plays = n * plan.repeats * b;
  return sumDurations(plan.active) * plan.repeats * b + Math.max(0, plays - 1) * plan.gapSeconds;
}

export function elapsedTime(plan: SessionPlan, point: SessionPoint): number {
  const n = plan.active.length;
  const b = playsPerTrack(plan);
  const completedRounds = point.round - 1;
  const k = Math.max(0, point.activeIndex);
  const s = plan.backToBack && point.secondPlayDone ? 1 : 0;
  const playsBefore = completedRounds * n * b + k * b + s;
  return (
    completedRounds * sumDurations(plan.active) * b +
    b * sumDurations(plan.active.slice(0, k)) +
    s * finite(point.currentDurationSeconds) +
    playsBefore * plan.gapSeconds +
    finite(point.position)
  );
}

export function sessionRemaining(plan: SessionPlan, point: SessionPoint): number {
  const elapsed = point.intoNewRound
    ? // The time stands still at the end of the previous round: the new round's start, less its gap.
      elapsedTime(plan, {
        ...point,
        activeIndex: 0,
        secondPlayDone: false,
        position: 0,
      }) - plan.gapSeconds
    : elapsedTime(plan, point);
  return Math.max(0, sessionTotal(plan) - elapsed);
}

export function activePosition(active: readonly Track[], track: Track | null): number {
  return track ? active.findIndex((candidate) => candidate.id === track.id) : -1;
}

export function trackProgress(position: number, duration: number): number {
  return duration > 0 ? (finite(position) / duration) * 100 : 0;
}

const wholeSeconds = (seconds: number | undefined) =>
  seconds !== undefined && Number.isFinite(seconds) && seconds > 0 ? seconds : 0;
const twoDigits = (value: number) => String(value).padStart(2, "0");

/** m:ss under an hour, "{h}h {m}min" from an hour on; rounds down. */
export function sessionFormat(seconds?: number): string {
  const total = wholeSeconds(seconds);
  const hours = Math.floor(total / 3600);
  const minutes = Math.floor((total % 3600) / 60);
  if (hours >= 1) return `${hours}h ${minutes}min`;
  return `${minutes}:${twoDigits(Math.floor(total % 60))}`;
}

/** mm:ss with minutes uncapped; rounds down. */
export function clockFormat(seconds?: number): string {
  const total = wholeSeconds(seconds);
  return `${twoDigits(Math.floor(total / 60))}:${twoDigits(Math.floor(total % 60))}`;
}

export interface UpNext {
  title: string;
  /** Empty after the last play. */
  position: string;
  round: string | null;
}

export interface SessionTiming {
  activeTrackCount: ReadonlySignal<number>;
  activeTotal: ReadonlySignal<number>;
  sessionTotal: ReadonlySignal<number>;
  sessionRemaining: ReadonlySignal<number>;
  activeIndex: ReadonlySignal<number>;
  /** What plays next and what plays now, in the session's order. */
  whatNext: ReadonlySignal<WhatNext>;
  /** Where the current play stands, or null without a current track (the screens show a hint). */
  positionLine: ReadonlySignal<string | null>;
  /** The current play's round, or null in a one-round session. */
  roundLine: ReadonlySignal<string | null>;
  /** The play that follows, named during a countdown. */
  upNext: ReadonlySignal<UpNext>;
  trackProgress: ReadonlySignal<number>;
  /** Whole seconds heard of the current routine since its start point. */
  routineElapsed: ReadonlySignal<number>;
  /** The current routine's length as it plays (trimmed, at its tempo); 0 while unknown. */
  routineLength: ReadonlySignal<number>;
  /** Whole seconds left of the current routine. */
  routineLeft: ReadonlySignal<number>;
}

export function createSessionTiming(
  state: EngineState,
  store: Pick<SessionQueue, "activeQueue" | "currentTrack">,
): SessionTiming {
  const { activeQueue, currentTrack } = store;
  const plan = computed<SessionPlan>(
    () => ({
      active: activeQueue.value,
      repeats: state.rounds.value,
      backToBack: state.backToBack.value,
      gapSeconds: state.gapSeconds.value,
    }),
    { name: "sessionPlan" },
  );
  const activeIndex = computed(() => activePosition(activeQueue.value, currentTrack.value), {
    name: "activeIndex",
  });
  const next = computed(
    () =>
      whatNext({
        session: state.session.value,
        active: activeQueue.value,
        currentTrack: currentTrack.value,
        rounds: state.rounds.value,
        backToBack: state.backToBack.value,
      }),
    { name: "whatNext" },
  );
  const clock = computed(() =>
    routineClock(currentTrack.value, state.playbackPosition.value, state.trackDuration.value),
  );
  return {
    activeTrackCount: computed(() => activeQueue.value.length, {
      name: "activeTrackCount",
    }),
    activeTotal: computed(() => sumDurations(activeQueue.value), {
      name: "activeTotal",
    }),
    sessionTotal: computed(() => sessionTotal(plan.value), {
      name: "sessionTotal",
    }),
    sessionRemaining: computed(
      () =>
        sessionRemaining(plan.value, {
          round: state.currentRound.value,
          activeIndex: activeIndex.value,
          currentDurationSeconds: currentTrack.value ? routineLength(currentTrack.value) : 0,
          secondPlayDone: state.secondPlayDone.value,
          position: currentTrack.value
            ? routinePlayed(currentTrack.value, state.shownSecond.value)
            : state.shownSecond.value,
          intoNewRound: state.countdownIntoNewRound.value,
        }),
      { name: "sessionRemaining" },
    ),
    activeIndex,
    whatNext: next,
    positionLine: computed(() => (next.value.now ? spotLine(next.value.now) : null), {
      name: "positionLine",
    }),
    roundLine: computed(() => (next.value.now ? roundLine(next.value.now) : null), {
      name: "roundLine",
    }),
    upNext: computed<UpNext>(
      () => {
        const play = next.value.next;
        return play
          ? { title: play.title, position: spotLine(play), round: roundLine(play) }
          : { title: END_OF_SESSION, position: "", round: null };
      },
      { name: "upNext" },
    ),
    trackProgress: computed(
      () => trackProgress(state.shownSecond.value, state.trackDuration.value),
      { name: "trackProgress" },
    ),
    // Whole seconds, so that a screen showing them draws once a second.
    routineElapsed: computed(() => Math.floor(clock.value.elapsed), { name: "routineElapsed" }),
    routineLength: computed(() => clock.value.length, { name: "routineLength" }),
    routineLeft: computed(() => Math.ceil(clock.value.left - 1e-6), { name: "routineLeft" }),
  };
}
