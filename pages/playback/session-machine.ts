// The session as one pure machine: given where it stands, what happened and how the queue and the
// element stand, it says where the session stands next and what must be done. No timers, no DOM:
// the engine carries the effects out and reports the element's facts back as events.
import type { Track } from "../library/track";
import { PANIC_FADE_MS } from "./fade";
import { firstActiveIndex, nextActiveIndex, previousActiveIndex } from "./queue-positions";
import { applyQueueEdit } from "./session-queue-edits";
import { currentOf, settle, withEdited } from "./session-place";
import {
  afterPlayEnded,
  changeQueue,
  clearPlayed,
  cue,
  inCountdown,
  isActive,
  leadInSeconds,
  pause,
  PLAY_FAILED,
  progressOf,
  resetSession,
  runPending,
  setSession,
  startCountdown,
  type Step,
} from "./session-moves";
import type {
  FadeAction,
  Progress,
  SessionContext,
  SessionEffect,
  SessionEvent,
  SessionSnapshot,
  SessionState,
  SessionWorld,
} from "./session-snapshot";

const PREVIEW_FAILED = "Track play failed:";

export function transition(
  snapshot: SessionSnapshot,
  event: SessionEvent,
  world: SessionWorld,
): [SessionSnapshot, SessionEffect[]] {
  const context: SessionContext = {
    ...world,
    hidden: snapshot.hidden,
    currentIndex: snapshot.place.index,
    currentTrack: currentOf(snapshot.place, world.queue),
  };
  const step: Step = { snapshot, effects: [], context, changes: [] };
  handle(step, event);
  return settle(step.snapshot, step.effects, world.queue, step.changes);
}

function handle(step: Step, event: SessionEvent): void {
  const session = step.snapshot.session;
  switch (event.type) {
    case "start":
      return start(step);
    case "pause":
    case "next":
    case "previous":
      // In a gap nothing plays: next starts the coming routine now, previous the one that ended.
      if (event.type !== "pause" && inCountdown(session)) return goNow(step, event.type);
      if (event.fade && fadesFirst(step)) return fadeThen(step, event.type, fadeMs(step));
      return act(step, event.type);
    case "toggle":
      return toggle(step);
    case "seek":
      if (!Number.isFinite(event.seconds)) return;
      step.effects.push({
        type: "seek",
        seconds: Math.max(0, event.seconds),
        current: step.context.currentTrack,
      });
      return;
    case "playTrack":
      return playTrack(step, event.track, event.inQueue);
    case "stopAll":
      step.effects.push({ type: "cancelCountdown" });
      return pause(step);
    case "panicStop":
      if (!step.context.playing && !inCountdown(session)) return;
      return fadeThen(step, "panic", PANIC_FADE_MS);
    case "cancelCountdown":
      step.effects.push({ type: "cancelCountdown" });
      if (inCountdown(session)) setSession(step, { kind: "paused", ...progressOf(session) });
      return;
    case "holdCountdown":
      if (session.kind !== "gap" || session.held !== undefined) return;
      step.effects.push({ type: "holdCountdown" });
      setSession(step, { ...session, held: Math.max(1, step.context.countdownLeft) });
      return;
    case "resumeCountdown":
      if (session.kind !== "gap" || session.held === undefined) return;
      step.effects.push({ type: "countdown", seconds: session.held });
      setSession(step, { ...session, held: undefined });
      return;
    case "preview":
      return preview(step, event.track);
    case "endPreview":
      return endPreview(step);
    case "queueEdited":
      return applyQueueEdit(step, event.edit);
    case "newSession":
      return newSession(step);
    case "resetSession":
      return resetSession(step);
    case "dismissComplete":
      if (session.kind === "complete") setSession(step, { kind: "idle" });
      return;
    case "dismissSkipped":
      step.snapshot = { ...step.snapshot, skipped: null };
      return;
    case "trackEdited":
      step.snapshot = { ...step.snapshot, place: withEdited(step.snapshot.place, event.track) };
      return;
    case "playing":
      // Music that starts by any way (Space, a row press) has passed the round's countdown.
      if (["starting", "paused", "cued"].includes(session.kind)) {
        setSession(step, { kind: "playing", ...progressOf(session) });
      }
      return;
    case "startAccepted":
      if (session.kind === "starting") {
        setSession(step, {
          ...progressOf(session),
          kind: step.context.playing ? "playing" : "paused",
        });
      }
      return;
    case "paused":
      if (session.kind === "playing") setSession(step, { kind: "paused", ...progressOf(session) });
      return;
    case "ended":
      return afterPlayEnded(step, event.at);
    case "endPointReached":
      step.effects.push({ type: "pause" });
      return afterPlayEnded(step, event.at);
    case "gaveUp":
      step.snapshot = { ...step.snapshot, skipped: event.track };
      step.effects.push({ type: "pause" });
      return afterPlayEnded(step, undefined, true);
    case "countdownZero":
      if (!inCountdown(session)) return;
      if (session.kind !== "gap" && session.kind !== "leadIn") return;
      setSession(step, { kind: "paused", ...progressOf(session) });
      return runPending(step, session.pending);
    case "fadeDone":
      return afterFade(step);
  }
}

function goNow(step: Step, direction: "next" | "previous"): void {
  const session = step.snapshot.session;
  if (session.kind !== "gap" && session.kind !== "leadIn") return;
  step.effects.push({ type: "cancelCountdown" });
  setSession(step, { kind: "paused", ...progressOf(session) });
  const ended = step.context.currentTrack;
  if (direction === "next" || session.kind === "leadIn" || !ended?.url) {
    return runPending(step, session.pending);
  }
  // The routine that just ended plays again from its start, as a pair's second play would.
  setSession(step, { kind: "paused", ...progressOf(session), secondPlay: false });
  step.effects.push(
    { type: "load", track: ended, reuse: "held" },
    { type: "toStartPoint" },
    { type: "play", track: ended, watch: true, failureText: PLAY_FAILED },
  );
}

const fadeMs = (step: Step) => step.context.routineFadeSeconds * 1000;

/** A confirmed pause or skip lets the playing routine fade out first, as its end would. */
const fadesFirst = (step: Step) =>
  step.context.playing &&
  step.context.routineFadeSeconds > 0 &&
  !inCountdown(step.snapshot.session);

function fadeThen(step: Step, action: FadeAction, ms: number): void {
  step.snapshot = { ...step.snapshot, afterFade: action };
  step.effects.push({ type: "fade", ms });
}

function afterFade(step: Step): void {
  const action = step.snapshot.afterFade;
  if (action === null) return;
  step.snapshot = { ...step.snapshot, afterFade: null };
  const session = step.snapshot.session;
  if (action === "panic") {
    if (session.kind === "gap" || session.kind === "leadIn") cue(step, session.pending);
    else pause(step);
  } else act(step, action);
  step.effects.push({ type: "fadeReset" });
}

function act(step: Step, action: "pause" | "next" | "previous"): void {
  if (action === "pause") return pause(step);
  const { queue, hidden, currentIndex } = step.context;
  if (queue.length === 0) return;
  // A skip in a running session's routine plays on; one in a quiet session waits for the coach.
  const playsOn = step.snapshot.session.kind === "playing";
  if (action === "next") {
    const next = nextActiveIndex(queue, hidden, currentIndex);
    if (next !== null) moveTo(step, next, playsOn);
    return;
  }
  const previous = previousActiveIndex(queue, hidden, currentIndex);
  if (previous === null) step.effects.push({ type: "toStartPoint" });
  else moveTo(step, previous, playsOn);
}

/** The coach's move to another track: it is loaded, and plays on or waits, paused. */
function moveTo(step: Step, index: number, playsOn: boolean): void {
  changeQueue(step, { kind: "moveTo", index });
  const track = step.context.queue[index]!;
  if (track.url) step.effects.push({ type: "load", track, reuse: "none" });
  if (playsOn && track.url) {
    setSession(step, { kind: "paused", ...progressOf(step.snapshot.session), secondPlay: false });
    step.effects.push({ type: "play", track, watch: true, failureText: PLAY_FAILED });
    return;
  }
  pause(step);
}

function allFinished(step: Step): boolean {
  const { queue } = step.context;
  const { played } = step.snapshot;
  return queue.length > 0 && queue.every((track) => played.has(track.id));
}

/** Starts or resumes the session; does nothing while music plays. */
function start(step: Step): void {
  const { context } = step;
  if (context.playing) return;
  // A start during a preview leaves it for the session behind it.
  const before = step.snapshot.session;
  const session = before.kind === "preview" ? before.behind : before;
  const cuedBack = before.kind === "preview" ? backToCued(step, before.cued) : null;
  if (before.kind === "preview") setSession(step, session);
  step.effects.push({ type: "prepareBeeps" });
  // A press during the countdown before a routine starts it at once.
  const leading = session.kind === "leadIn";
  if (leading) step.effects.push({ type: "cancelCountdown" });
  const leadInWanted =
    (!isActive(session) || (session.kind === "cued" && session.leadInDue)) &&
    leadInSeconds(context) > 0;
  const track = cuedBack ?? context.currentTrack;
  // Only a running session resumes where it stands; anything else starts at the top, round 1,
  // whatever the coach moved, pressed or tried out before.
  if (isActive(session) && track?.url && !allFinished(step)) {
    const progress = progressOf(session);
    if (!leading && leadInWanted) {
      startCountdown(
        step,
        { kind: "start", track, index: context.currentIndex },
        progress,
        leadInSeconds(context),
        undefined,
        true,
      );
      return;
    }
    step.effects.push({ type: "load", track, reuse: "held" });
    startPlay(step, track, session, progress);
    return;
  }
  const first = firstActiveIndex(context.queue, context.hidden);
  if (first === null) return;
  const firstTrack = context.queue[first]!;
  if (!firstTrack.url) return;
  const progress = { round: 1, secondPlay: false };
  clearPlayed(step);
  step.effects.push(
    { type: "cancelCountdown" },
    { type: "load", track: firstTrack, reuse: "none" },
  );
  changeQueue(step, { kind: "moveTo", index: first });
  if (leadInWanted) {
    startCountdown(
      step,
      { kind: "start", track: firstTrack, index: first },
      progress,
      leadInSeconds(context),
      undefined,
      true,
    );
    return;
  }
  startPlay(step, firstTrack, session, progress);
}

/** The session runs once its start is accepted, or once the music is heard. */
function startPlay(step: Step, track: Track, session: SessionState, progress: Progress): void {
  const running = isActive(session);
  // A routine restarted by hand during a gap leaves the gap counting down to the next one.
  if (session.kind !== "gap")
    setSession(step, { kind: running ? "paused" : "starting", ...progress });
  step.effects.push({
    type: "play",
    track,
    watch: true,
    failureText: PLAY_FAILED,
    startsSession: !running,
  });
}

function toggle(step: Step): void {
  const track = step.context.currentTrack;
  if (!track) return;
  if (step.context.playing) return pause(step);
  if (!track.url) return;
  step.effects.push(
    { type: "load", track, reuse: "held" },
    { type: "play", track, watch: true, failureText: PLAY_FAILED },
  );
}

function playTrack(step: Step, track: Track, inQueue: boolean): void {
  if (!track.url) return;
  const { context } = step;
  // Current means current and loaded: a row press may already have moved the position onto
  // the track, and a hide or a removal makes a track current without loading it.
  const loadedCurrent = context.currentTrack?.id === track.id && context.heldUrl === track.url;
  if (loadedCurrent && context.playing) return pause(step);
  if (!loadedCurrent) {
    step.effects.push({ type: "load", track, reuse: "none" });
    changeQueue(step, inQueue ? { kind: "makeCurrent", track } : { kind: "preview", track });
  } else step.effects.push({ type: "load", track, reuse: "held" });
  step.effects.push({
    type: "play",
    track,
    watch: inQueue,
    failureText: inQueue ? PLAY_FAILED : PREVIEW_FAILED,
  });
}

function preview(step: Step, track: Track): void {
  const { context } = step;
  const session = step.snapshot.session;
  if (!track.url || (isActive(session) && context.playing) || inCountdown(session)) return;
  const inQueue = context.queue.some((entry) => entry.id === track.id);
  changeQueue(step, inQueue ? { kind: "makeCurrent", track } : { kind: "preview", track });
  const behind = session.kind === "preview" ? session.behind : session;
  const cued =
    session.kind === "preview"
      ? session.cued
      : context.currentTrack && { track: context.currentTrack, index: context.currentIndex };
  setSession(step, { kind: "preview", behind, cued });
  step.effects.push(
    { type: "load", track, reuse: "none" },
    { type: "play", track, watch: false, failureText: PREVIEW_FAILED },
  );
}

function endPreview(step: Step): void {
  const session = step.snapshot.session;
  if (session.kind !== "preview") return;
  setSession(step, session.behind);
  step.effects.push({ type: "pause" });
  const current = backToCued(step, session.cued) ?? step.context.currentTrack;
  if (current?.url) step.effects.push({ type: "load", track: current, reuse: "none" });
}

/**
 * The routine that was current before a preview is current again (its live entry, when the
 * queue still holds it); the preview never moves the session.
 */
function backToCued(step: Step, cued: { track: Track; index: number } | null): Track | null {
  if (!cued) return null;
  const live = step.context.queue.find((entry) => entry.id === cued.track.id) ?? cued.track;
  if (step.context.currentTrack?.id !== live.id) {
    changeQueue(step, { kind: "makeCurrent", track: live, fallbackIndex: cued.index });
  }
  return live;
}

function newSession(step: Step): void {
  if (step.snapshot.session.kind === "complete") setSession(step, { kind: "idle" });
  clearPlayed(step);
  const first = firstActiveIndex(step.context.queue, step.context.hidden);
  if (first !== null) changeQueue(step, { kind: "moveTo", index: first });
}
