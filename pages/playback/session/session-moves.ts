// How a running session moves from one play to the next: the gap and its countdown, the play
// that runs at zero, the cue that waits for the coach, and completion. Pure: each function adds
// to one turn under way and touches nothing else.
import type { Track } from "../../library/track";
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

/** The machine's turn at one event: the snapshot it builds and the effects it asks for. */
export interface Turn {
  snapshot: SessionSnapshot;
  effects: SessionEffect[];
  context: SessionContext;
  /** Moves of the place and the queue, folded into the snapshot when the turn is done. */
  changes: StoreChange[];
}

export function changeQueue(turn: Turn, change: StoreChange): void {
  turn.changes.push(change);
}

export const PLAY_FAILED = "Playback failed:";

export function setSession(turn: Turn, session: SessionState): void {
  turn.snapshot = { ...turn.snapshot, session };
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
function preloadDuringGap(turn: Turn, pending: PendingStep): void {
  const track = pending.track;
  if (pending.kind === "replay" || !track?.url) return;
  if (track === turn.context.currentTrack) {
    turn.effects.push({ type: "load", track, reuse: "held" });
    return;
  }
  turn.effects.push({ type: "preload", track });
}

/**
 * A countdown of `seconds` before `pending`, counted from `startedAt`; none runs it at once.
 * `leadIn`: the countdown before the coach's own start.
 */
export function startCountdown(
  turn: Turn,
  pending: PendingStep,
  progress: Progress,
  seconds: number,
  startedAt?: number,
  leadIn = false,
): void {
  const whole = wholeSeconds(seconds);
  if (whole === 0) {
    setSession(turn, { kind: "paused", ...progress });
    runPending(turn, pending);
    return;
  }
  setSession(turn, { kind: leadIn ? "leadIn" : "gap", pending, ...progress });
  turn.effects.push({ type: "countdown", seconds: whole, startedAt });
  preloadDuringGap(turn, pending);
}

/** The next play made ready without sound: current, loaded, paused, until the coach starts it. */
export function cue(turn: Turn, pending: PendingStep): void {
  const progress = progressOf(turn.snapshot.session);
  turn.effects.push({ type: "cancelCountdown" }, { type: "pause" });
  setSession(turn, { kind: "cued", leadInDue: pending.kind === "round", ...progress });
  const track = pending.track;
  if (!track) return;
  if (pending.kind !== "replay" || turn.context.heldUrl !== track.url) {
    makeCurrent(turn, track, pending.index);
    if (track.url) turn.effects.push({ type: "load", track, reuse: "none" });
  }
}

function makeCurrent(turn: Turn, track: Track, fallbackIndex?: number): void {
  changeQueue(turn, { kind: "makeCurrent", track, fallbackIndex });
}

/** The countdown reached zero: its play runs. */
export function runPending(turn: Turn, pending: PendingStep): void {
  const track = pending.track;
  if (!track) return;
  // The countdown ran out during the panic stop's fade: the next play waits for the coach.
  if (turn.context.fading) {
    cue(turn, pending);
    return;
  }
  if (pending.kind === "start") {
    // The coach may have moved on during the countdown; the track plays from where it stands.
    makeCurrent(turn, track, pending.index);
    if (!track.url) return;
    turn.effects.push({ type: "load", track, reuse: "held" });
  } else if (pending.kind === "replay") {
    // The pair's second play; reload only when the coach moved away during the gap.
    if (!track.url) return;
    if (turn.context.heldUrl !== track.url) {
      makeCurrent(turn, track);
      turn.effects.push({ type: "load", track, reuse: "none" });
    }
  } else {
    makeCurrent(turn, track, pending.index);
    if (!track.url) return;
    turn.effects.push({ type: "load", track, reuse: "preloaded" });
  }
  turn.effects.push({ type: "play", track, watch: true, failureText: PLAY_FAILED });
}

/** Moves the session on to `next` and names the play that follows. */
function moveOn(turn: Turn, next: ContinueStep): { pending: PendingStep; progress: Progress } {
  const { context } = turn;
  const { round } = progressOf(turn.snapshot.session);
  if (next.kind === "replay") {
    turn.effects.push({ type: "toStartPoint" });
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

function carryOut(turn: Turn, next: EndStep, endedAt?: number): void {
  const { round } = progressOf(turn.snapshot.session);
  switch (next.kind) {
    case "complete":
      // A countdown still running from an earlier play must not start music after the end.
      turn.effects.push({ type: "cancelCountdown" });
      markAllPlayed(turn);
      setSession(turn, { kind: "complete" });
      return;
    case "stop":
      turn.effects.push({ type: "pause" });
      setSession(turn, { kind: "paused", round, secondPlay: false });
      return;
    case "wait": {
      const { pending, progress } = moveOn(turn, next.play);
      setSession(turn, { kind: "paused", ...progress });
      cue(turn, pending);
      return;
    }
    default: {
      const { pending, progress } = moveOn(turn, next);
      const { gapSeconds } = turn.context.settings;
      // A round's first play gets at least the countdown before a routine.
      const seconds =
        next.kind === "round" ? Math.max(gapSeconds, leadInSeconds(turn.context)) : gapSeconds;
      startCountdown(turn, pending, progress, seconds, endedAt);
    }
  }
}

/**
 * A play ended (at `endedAt`, when known): the session moves on. `skipping`: the play was given
 * up on, so a back-to-back pair's second play goes with it.
 */
export function afterPlayEnded(turn: Turn, endedAt?: number, skipping = false): void {
  const session = turn.snapshot.session;
  // A play outside a running session (a preview, a list press, Space) stops at its end.
  if (!isActive(session)) return;
  const { context } = turn;
  const progress = progressOf(session);
  carryOut(
    turn,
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
export function pause(turn: Turn): void {
  turn.effects.push({ type: "pause" });
  const session = turn.snapshot.session;
  if (session.kind === "playing" || session.kind === "starting") {
    setSession(turn, pausedSession(session));
  }
}

/** Back to no session: nothing finished, round 1, no second play. */
export function resetSession(turn: Turn): void {
  setSession(turn, { kind: "idle" });
  clearPlayed(turn);
}

export function markAllPlayed(turn: Turn): void {
  turn.snapshot = {
    ...turn.snapshot,
    played: new Set(turn.context.queue.map((track) => track.id)),
  };
}

export function setHidden(turn: Turn, hidden: ReadonlySet<string>): void {
  if (hidden.size > 0 || turn.snapshot.hidden.size > 0)
    turn.snapshot = { ...turn.snapshot, hidden };
}

export function clearPlayed(turn: Turn): void {
  if (turn.snapshot.played.size > 0) turn.snapshot = { ...turn.snapshot, played: new Set() };
}
