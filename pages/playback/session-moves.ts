// How a running session moves from one play to the next: the gap and its countdown, the play
// that runs at zero, the cue that waits for the coach, and completion. Pure: each function adds
// to one step under way and touches nothing else.
import type { Track } from "../library/track";
import { nextAfterEnd, type ContinueStep, type EndStep } from "./session-steps";
import type {
  PendingStep,
  Progress,
  SessionContext,
  SessionEffect,
  SessionSnapshot,
  SessionState,
  StoreChange,
} from "./session-snapshot";

/** One transition under way: the snapshot it builds and the effects it asks for. */
export interface Step {
  snapshot: SessionSnapshot;
  effects: SessionEffect[];
  context: SessionContext;
  /** Moves of the place and the queue, folded into the snapshot when the step is done. */
  changes: StoreChange[];
}

export function changeQueue(step: Step, change: StoreChange): void {
  step.changes.push(change);
}

export const PLAY_FAILED = "Playback failed:";

export function setSession(step: Step, session: SessionState): void {
  step.snapshot = { ...step.snapshot, session };
}

export const isActive = (session: SessionState): boolean =>
  session.kind === "leadIn" ||
  session.kind === "playing" ||
  session.kind === "paused" ||
  session.kind === "gap" ||
  session.kind === "cued";

export const inCountdown = (session: SessionState): boolean =>
  session.kind === "gap" || session.kind === "leadIn";

export function progressOf(session: SessionState): Progress {
  if ("round" in session) return { round: session.round, secondPlay: session.secondPlay };
  return { round: 1, secondPlay: false };
}

/** Whole seconds of a countdown; anything else counts as none. */
export function wholeSeconds(seconds: number): number {
  return Number.isFinite(seconds) && seconds > 0 ? Math.floor(seconds) : 0;
}

export const leadInSeconds = (context: SessionContext): number =>
  wholeSeconds(context.settings.countdownSeconds);

/** The session is paused where it stands (an active one), or there is none. */
export function pausedSession(session: SessionState): SessionState {
  if (session.kind === "starting") return { kind: "idle" };
  if (isActive(session)) return { kind: "paused", ...progressOf(session) };
  return session;
}

/** Loads the gap's next routine now; a replay is already in the element. */
function preloadDuringGap(step: Step, pending: PendingStep): void {
  const track = pending.track;
  if (pending.kind === "replay" || !track?.url) return;
  if (track === step.context.currentTrack) {
    step.effects.push({ type: "load", track, reuse: "held" });
    return;
  }
  step.effects.push({ type: "preload", track });
}

/**
 * A countdown of `seconds` before `pending`, counted from `startedAt`; none runs it at once.
 * `leadIn`: the countdown before the coach's own start.
 */
export function startCountdown(
  step: Step,
  pending: PendingStep,
  progress: Progress,
  seconds: number,
  startedAt?: number,
  leadIn = false,
): void {
  const whole = wholeSeconds(seconds);
  if (whole === 0) {
    setSession(step, { kind: "paused", ...progress });
    runPending(step, pending);
    return;
  }
  setSession(step, { kind: leadIn ? "leadIn" : "gap", pending, ...progress });
  step.effects.push({ type: "countdown", seconds: whole, startedAt });
  preloadDuringGap(step, pending);
}

/** The next play made ready without sound: current, loaded, paused, until the coach starts it. */
export function cue(step: Step, pending: PendingStep): void {
  const progress = progressOf(step.snapshot.session);
  step.effects.push({ type: "cancelCountdown" }, { type: "pause" });
  setSession(step, { kind: "cued", leadInDue: pending.kind === "round", ...progress });
  const track = pending.track;
  if (!track) return;
  if (pending.kind !== "replay" || step.context.heldUrl !== track.url) {
    makeCurrent(step, track, pending.index);
    if (track.url) step.effects.push({ type: "load", track, reuse: "none" });
  }
}

function makeCurrent(step: Step, track: Track, fallbackIndex?: number): void {
  changeQueue(step, { kind: "makeCurrent", track, fallbackIndex });
}

/** The countdown reached zero: its play runs. */
export function runPending(step: Step, pending: PendingStep): void {
  const track = pending.track;
  if (!track) return;
  // The countdown ran out during the panic stop's fade: the next play waits for the coach.
  if (step.context.fading) {
    cue(step, pending);
    return;
  }
  if (pending.kind === "start") {
    // The coach may have moved on during the countdown; the track plays from where it stands.
    makeCurrent(step, track, pending.index);
    if (!track.url) return;
    step.effects.push({ type: "load", track, reuse: "held" });
  } else if (pending.kind === "replay") {
    // The pair's second play; reload only when the coach moved away during the gap.
    if (!track.url) return;
    if (step.context.heldUrl !== track.url) {
      makeCurrent(step, track);
      step.effects.push({ type: "load", track, reuse: "none" });
    }
  } else {
    makeCurrent(step, track, pending.index);
    if (!track.url) return;
    step.effects.push({ type: "load", track, reuse: "preloaded" });
  }
  step.effects.push({ type: "play", track, watch: true, failureText: PLAY_FAILED });
}

/** Moves the session on to `next` and names the play that follows. */
function moveOn(step: Step, next: ContinueStep): { pending: PendingStep; progress: Progress } {
  const { context } = step;
  const { round } = progressOf(step.snapshot.session);
  if (next.kind === "replay") {
    step.effects.push({ type: "toStartPoint" });
    const pending: PendingStep = {
      kind: "replay",
      track: context.currentTrack,
      index: context.currentIndex,
    };
    return { pending, progress: { round, secondPlay: true } };
  }
  const pending: PendingStep = {
    kind: next.kind,
    track: context.queue[next.index]!,
    index: next.index,
  };
  return {
    pending,
    progress: { round: next.kind === "round" ? round + 1 : round, secondPlay: false },
  };
}

function carryOut(step: Step, next: EndStep, endedAt?: number): void {
  const { round } = progressOf(step.snapshot.session);
  switch (next.kind) {
    case "complete":
      // A countdown still running from an earlier play must not start music after the end.
      step.effects.push({ type: "cancelCountdown" });
      markAllPlayed(step);
      setSession(step, { kind: "complete" });
      return;
    case "stop":
      step.effects.push({ type: "pause" });
      setSession(step, { kind: "paused", round, secondPlay: false });
      return;
    case "wait": {
      const { pending, progress } = moveOn(step, next.step);
      setSession(step, { kind: "paused", ...progress });
      cue(step, pending);
      return;
    }
    default: {
      const { pending, progress } = moveOn(step, next);
      const { gapSeconds } = step.context.settings;
      // A round's first play gets at least the countdown before a routine.
      const seconds =
        next.kind === "round" ? Math.max(gapSeconds, leadInSeconds(step.context)) : gapSeconds;
      startCountdown(step, pending, progress, seconds, endedAt);
    }
  }
}

/**
 * A play ended (at `endedAt`, when known): the session moves on. `skipping`: the play was given
 * up on, so a back-to-back pair's second play goes with it.
 */
export function afterPlayEnded(step: Step, endedAt?: number, skipping = false): void {
  const session = step.snapshot.session;
  // A play outside a running session (a preview, a list press, Space) stops at its end.
  if (!isActive(session)) return;
  const { context } = step;
  const progress = progressOf(session);
  carryOut(
    step,
    nextAfterEnd({
      queue: context.queue,
      hidden: context.hidden,
      currentIndex: context.currentIndex,
      backToBack: context.settings.backToBack,
      secondPlayDone: skipping || progress.secondPlay,
      round: progress.round,
      rounds: context.settings.rounds,
      autoplay: context.settings.autoplayNext,
    }),
    endedAt,
  );
}

/** Pauses the music; a session waiting for its start has none yet. */
export function pause(step: Step): void {
  step.effects.push({ type: "pause" });
  const session = step.snapshot.session;
  if (session.kind === "playing" || session.kind === "starting") {
    setSession(step, pausedSession(session));
  }
}

/** Back to no session: nothing finished, round 1, no second play. */
export function resetSession(step: Step): void {
  setSession(step, { kind: "idle" });
  clearPlayed(step);
}

export function markAllPlayed(step: Step): void {
  step.snapshot = {
    ...step.snapshot,
    played: new Set(step.context.queue.map((track) => track.id)),
  };
}

export function setHidden(step: Step, hidden: ReadonlySet<string>): void {
  if (hidden.size > 0 || step.snapshot.hidden.size > 0)
    step.snapshot = { ...step.snapshot, hidden };
}

export function clearPlayed(step: Step): void {
  if (step.snapshot.played.size > 0) step.snapshot = { ...step.snapshot, played: new Set() };
}
