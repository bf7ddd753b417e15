// The session as one pure machine: given where it stands, what happened and how the queue and the
// element stand, it says where the session stands next and what must be done. No timers, no DOM:
// the engine carries the effects out and reports the element's facts back as events.
import type { Track } from "../../library/track";
import { PANIC_FADE_MS } from "../element/fade";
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
  type Turn,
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
  const turn: Turn = { snapshot, effects: [], context, changes: [] };
  handle(turn, event);
  return settle(turn.snapshot, turn.effects, world.queue, turn.changes);
}

function handle(turn: Turn, event: SessionEvent): void {
  const session = turn.snapshot.session;
  switch (event.type) {
    case "start":
      return start(turn);
    case "pause":
    case "next":
    case "previous":
      // In a gap nothing plays: next starts the coming routine now, previous the one that ended.
      if (event.type !== "pause" && inCountdown(session)) return goNow(turn, event.type);
      if (event.fade && fadesFirst(turn)) return fadeThen(turn, event.type, fadeMs(turn));
      return act(turn, event.type);
    case "toggle":
      return toggle(turn);
    case "seek":
      if (!Number.isFinite(event.seconds)) return;
      turn.effects.push({
        type: "seek",
        seconds: Math.max(0, event.seconds),
        current: turn.context.currentTrack,
      });
      return;
    case "playTrack":
      return playTrack(turn, event.track, event.inQueue);
    case "stopAll":
      turn.effects.push({ type: "cancelCountdown" });
      return pause(turn);
    case "panicStop":
      if (!turn.context.playing && !inCountdown(session)) return;
      return fadeThen(turn, "panic", PANIC_FADE_MS);
    case "cancelCountdown":
      turn.effects.push({ type: "cancelCountdown" });
      if (inCountdown(session)) setSession(turn, { kind: "paused", ...progressOf(session) });
      return;
    case "holdCountdown":
      if (session.kind !== "gap" || session.held !== undefined) return;
      turn.effects.push({ type: "holdCountdown" });
      setSession(turn, { ...session, held: Math.max(1, turn.context.countdownLeft) });
      return;
    case "resumeCountdown":
      if (session.kind !== "gap" || session.held === undefined) return;
      turn.effects.push({ type: "countdown", seconds: session.held });
      setSession(turn, { ...session, held: undefined });
      return;
    case "preview":
      return preview(turn, event.track);
    case "endPreview":
      return endPreview(turn);
    case "queueEdited":
      return applyQueueEdit(turn, event.edit);
    case "newSession":
      return newSession(turn);
    case "resetSession":
      return resetSession(turn);
    case "dismissComplete":
      if (session.kind === "complete") setSession(turn, { kind: "idle" });
      return;
    case "dismissSkipped":
      turn.snapshot = { ...turn.snapshot, skipped: null };
      return;
    case "trackEdited":
      turn.snapshot = { ...turn.snapshot, place: withEdited(turn.snapshot.place, event.track) };
      return;
    case "playing":
      // Music that starts by any way (Space, a row press) has passed the round's countdown.
      if (["starting", "paused", "cued"].includes(session.kind)) {
        setSession(turn, { kind: "playing", ...progressOf(session) });
      }
      return;
    case "startAccepted":
      if (session.kind === "starting") {
        setSession(turn, {
          ...progressOf(session),
          kind: turn.context.playing ? "playing" : "paused",
        });
      }
      return;
    case "paused":
      if (session.kind === "playing") setSession(turn, { kind: "paused", ...progressOf(session) });
      return;
    case "ended":
      return afterPlayEnded(turn, event.at);
    case "endPointReached":
      turn.effects.push({ type: "pause" });
      return afterPlayEnded(turn, event.at);
    case "gaveUp":
      turn.snapshot = { ...turn.snapshot, skipped: event.track };
      turn.effects.push({ type: "pause" });
      return afterPlayEnded(turn, undefined, true);
    case "countdownZero":
      if (!inCountdown(session)) return;
      if (session.kind !== "gap" && session.kind !== "leadIn") return;
      setSession(turn, { kind: "paused", ...progressOf(session) });
      return runPending(turn, session.pending);
    case "fadeDone":
      return afterFade(turn);
  }
}

function goNow(turn: Turn, direction: "next" | "previous"): void {
  const session = turn.snapshot.session;
  if (session.kind !== "gap" && session.kind !== "leadIn") return;
  turn.effects.push({ type: "cancelCountdown" });
  setSession(turn, { kind: "paused", ...progressOf(session) });
  const ended = turn.context.currentTrack;
  if (direction === "next" || session.kind === "leadIn" || !ended?.url) {
    return runPending(turn, session.pending);
  }
  // The routine that just ended plays again from its start, as a pair's second play would.
  setSession(turn, { kind: "paused", ...progressOf(session), secondPlay: false });
  turn.effects.push(
    { type: "load", track: ended, reuse: "held" },
    { type: "toStartPoint" },
    { type: "play", track: ended, watch: true, failureText: PLAY_FAILED },
  );
}

const fadeMs = (turn: Turn) => turn.context.routineFadeSeconds * 1000;

/** A confirmed pause or skip lets the playing routine fade out first, as its end would. */
const fadesFirst = (turn: Turn) =>
  turn.context.playing &&
  turn.context.routineFadeSeconds > 0 &&
  !inCountdown(turn.snapshot.session);

function fadeThen(turn: Turn, action: FadeAction, ms: number): void {
  turn.snapshot = { ...turn.snapshot, afterFade: action };
  turn.effects.push({ type: "fade", ms });
}

function afterFade(turn: Turn): void {
  const action = turn.snapshot.afterFade;
  if (action === null) return;
  turn.snapshot = { ...turn.snapshot, afterFade: null };
  const session = turn.snapshot.session;
  if (action === "panic") {
    if (session.kind === "gap" || session.kind === "leadIn") cue(turn, session.pending);
    else pause(turn);
  } else act(turn, action);
  turn.effects.push({ type: "fadeReset" });
}

function act(turn: Turn, action: "pause" | "next" | "previous"): void {
  if (action === "pause") return pause(turn);
  const { queue, hidden, currentIndex } = turn.context;
  if (queue.length === 0) return;
  // A skip in a running session's routine plays on; one in a quiet session waits for the coach.
  const playsOn = turn.snapshot.session.kind === "playing";
  if (action === "next") {
    const next = nextActiveIndex(queue, hidden, currentIndex);
    if (next !== null) moveTo(turn, next, playsOn);
    return;
  }
  const previous = previousActiveIndex(queue, hidden, currentIndex);
  if (previous === null) turn.effects.push({ type: "toStartPoint" });
  else moveTo(turn, previous, playsOn);
}

/** The coach's move to another track: it is loaded, and plays on or waits, paused. */
function moveTo(turn: Turn, index: number, playsOn: boolean): void {
  changeQueue(turn, { kind: "moveTo", index });
  const track = turn.context.queue[index]!;
  if (track.url) turn.effects.push({ type: "load", track, reuse: "none" });
  if (playsOn && track.url) {
    setSession(turn, { kind: "paused", ...progressOf(turn.snapshot.session), secondPlay: false });
    turn.effects.push({ type: "play", track, watch: true, failureText: PLAY_FAILED });
    return;
  }
  pause(turn);
}

function allFinished(turn: Turn): boolean {
  const { queue } = turn.context;
  const { played } = turn.snapshot;
  return queue.length > 0 && queue.every((track) => played.has(track.id));
}

/** Starts or resumes the session; does nothing while music plays. */
function start(turn: Turn): void {
  const { context } = turn;
  if (context.playing) return;
  // A start during a preview leaves it for the session behind it.
  const before = turn.snapshot.session;
  const session = before.kind === "preview" ? before.behind : before;
  const cuedBack = before.kind === "preview" ? backToCued(turn, before.cued) : null;
  if (before.kind === "preview") setSession(turn, session);
  turn.effects.push({ type: "prepareBeeps" });
  // A press during the countdown before a routine starts it at once.
  const leading = session.kind === "leadIn";
  if (leading) turn.effects.push({ type: "cancelCountdown" });
  const leadInWanted =
    (!isActive(session) || (session.kind === "cued" && session.leadInDue)) &&
    leadInSeconds(context) > 0;
  const track = cuedBack ?? context.currentTrack;
  // Only a running session resumes where it stands; anything else starts at the top, round 1,
  // whatever the coach moved, pressed or tried out before.
  if (isActive(session) && track?.url && !allFinished(turn)) {
    const progress = progressOf(session);
    if (!leading && leadInWanted) {
      startCountdown(
        turn,
        { kind: "start", track, index: context.currentIndex },
        progress,
        leadInSeconds(context),
        undefined,
        true,
      );
      return;
    }
    turn.effects.push({ type: "load", track, reuse: "held" });
    startPlay(turn, track, session, progress);
    return;
  }
  const first = firstActiveIndex(context.queue, context.hidden);
  if (first === null) return;
  const firstTrack = context.queue[first]!;
  if (!firstTrack.url) return;
  const progress = { round: 1, secondPlay: false };
  clearPlayed(turn);
  turn.effects.push(
    { type: "cancelCountdown" },
    { type: "load", track: firstTrack, reuse: "none" },
  );
  changeQueue(turn, { kind: "moveTo", index: first });
  if (leadInWanted) {
    startCountdown(
      turn,
      { kind: "start", track: firstTrack, index: first },
      progress,
      leadInSeconds(context),
      undefined,
      true,
    );
    return;
  }
  startPlay(turn, firstTrack, session, progress);
}

/** The session runs once its start is accepted, or once the music is heard. */
function startPlay(turn: Turn, track: Track, session: SessionState, progress: Progress): void {
  const running = isActive(session);
  // A routine restarted by hand during a gap leaves the gap counting down to the next one.
  if (session.kind !== "gap")
    setSession(turn, { kind: running ? "paused" : "starting", ...progress });
  turn.effects.push({
    type: "play",
    track,
    watch: true,
    failureText: PLAY_FAILED,
    startsSession: !running,
  });
}

function toggle(turn: Turn): void {
  const track = turn.context.currentTrack;
  if (!track) return;
  if (turn.context.playing) return pause(turn);
  if (!track.url) return;
  turn.effects.push(
    { type: "load", track, reuse: "held" },
    { type: "play", track, watch: true, failureText: PLAY_FAILED },
  );
}

function playTrack(turn: Turn, track: Track, inQueue: boolean): void {
  if (!track.url) return;
  const { context } = turn;
  // Current means current and loaded: a row press may already have moved the position onto
  // the track, and a hide or a removal makes a track current without loading it.
  const loadedCurrent = context.currentTrack?.id === track.id && context.heldUrl === track.url;
  if (loadedCurrent && context.playing) return pause(turn);
  if (!loadedCurrent) {
    turn.effects.push({ type: "load", track, reuse: "none" });
    changeQueue(turn, inQueue ? { kind: "makeCurrent", track } : { kind: "preview", track });
  } else turn.effects.push({ type: "load", track, reuse: "held" });
  turn.effects.push({
    type: "play",
    track,
    watch: inQueue,
    failureText: inQueue ? PLAY_FAILED : PREVIEW_FAILED,
  });
}

function preview(turn: Turn, track: Track): void {
  const { context } = turn;
  const session = turn.snapshot.session;
  if (!track.url || (isActive(session) && context.playing) || inCountdown(session)) return;
  const inQueue = context.queue.some((entry) => entry.id === track.id);
  changeQueue(turn, inQueue ? { kind: "makeCurrent", track } : { kind: "preview", track });
  const behind = session.kind === "preview" ? session.behind : session;
  const cued =
    session.kind === "preview"
      ? session.cued
      : context.currentTrack && { track: context.currentTrack, index: context.currentIndex };
  setSession(turn, { kind: "preview", behind, cued });
  turn.effects.push(
    { type: "load", track, reuse: "none" },
    { type: "play", track, watch: false, failureText: PREVIEW_FAILED },
  );
}

function endPreview(turn: Turn): void {
  const session = turn.snapshot.session;
  if (session.kind !== "preview") return;
  setSession(turn, session.behind);
  turn.effects.push({ type: "pause" });
  const current = backToCued(turn, session.cued) ?? turn.context.currentTrack;
  if (current?.url) turn.effects.push({ type: "load", track: current, reuse: "none" });
}

/**
 * The routine that was current before a preview is current again (its live entry, when the
 * queue still holds it); the preview never moves the session.
 */
function backToCued(turn: Turn, cued: { track: Track; index: number } | null): Track | null {
  if (!cued) return null;
  const live = turn.context.queue.find((entry) => entry.id === cued.track.id) ?? cued.track;
  if (turn.context.currentTrack?.id !== live.id) {
    changeQueue(turn, { kind: "makeCurrent", track: live, fallbackIndex: cued.index });
  }
  return live;
}

function newSession(turn: Turn): void {
  if (turn.snapshot.session.kind === "complete") setSession(turn, { kind: "idle" });
  clearPlayed(turn);
  const first = firstActiveIndex(turn.context.queue, turn.context.hidden);
  if (first !== null) changeQueue(turn, { kind: "moveTo", index: first });
}
