// What a session really did, for the summary at its end: how long it ran (its music and its
// countdowns, not its pauses) and how many plays ran to their end or were skipped. Counted from
// the events the machine was given and the states it went through; the machine keeps no record.
import { isActive } from "./session-moves";
import type { SessionEvent, SessionState } from "./session-snapshot";

export interface SessionTally {
  /** Plays that ran to their end (or their routine's end point). */
  plays: number;
  /** Plays the coach skipped, or the session gave up on. */
  skips: number;
  /** Milliseconds the session ran, up to `since`. */
  playedMs: number;
  /** Since when the session has been running (engine clock), or null. */
  since: number | null;
}

export const EMPTY_TALLY: SessionTally = { plays: 0, skips: 0, playedMs: 0, since: null };

/** A preview of a routine's edit is not the session's; the session behind it is. */
const behind = (session: SessionState): SessionState =>
  session.kind === "preview" ? session.behind : session;

/** Running or on its way: a session that the coach has started and not finished. */
const underWay = (session: SessionState) => isActive(session) || session.kind === "starting";

/** The tally after the machine went from `before` to `after` on `event`. */
export function tallyEvent(
  tally: SessionTally,
  event: SessionEvent,
  before: SessionState,
  after: SessionState,
): SessionTally {
  const was = behind(before);
  const now = behind(after);
  if (event.type === "newSession" || event.type === "resetSession") return restart(tally);
  if (!underWay(was) && underWay(now)) return restart(tally);
  if (!underWay(was)) return tally;
  switch (event.type) {
    case "ended":
    case "endPointReached":
      // The element reports its pause just before the end.
      return was.kind === "playing" || was.kind === "paused"
        ? { ...tally, plays: tally.plays + 1 }
        : tally;
    case "next":
    case "gaveUp":
      return { ...tally, skips: tally.skips + 1 };
    default:
      return tally;
  }
}

/** A new session counts from nothing; music already playing counts from now on. */
const restart = (tally: SessionTally): SessionTally => ({ ...EMPTY_TALLY, since: tally.since });

/** The session started (`running`) or stopped running at `now` (ms on the engine's clock). */
export function tallyClock(tally: SessionTally, running: boolean, now: number): SessionTally {
  if (running && tally.since === null) return { ...tally, since: now };
  if (!running && tally.since !== null)
    return { ...tally, playedMs: tally.playedMs + Math.max(0, now - tally.since), since: null };
  return tally;
}

/** Seconds the session ran by `now`. */
export const playedSeconds = (tally: SessionTally, now: number): number =>
  (tally.playedMs + (tally.since === null ? 0 : Math.max(0, now - tally.since))) / 1000;
