// What plays next and where the session stands, as one answer for every screen: the same routine
// again inside a back-to-back pair, the next round's first routine, or the end of the session.
import type { Track } from "../../library/track";
import { progressOf } from "./session-moves";
import type { SessionState } from "./session-snapshot";

export const END_OF_SESSION = "End of Session";

export interface WhatNextInput {
  session: SessionState;
  /** The queue without its hidden tracks, in order. */
  active: readonly Track[];
  currentTrack: Track | null;
  rounds: number;
  backToBack: boolean;
}

/** One play of the session: which routine (1-based among the active ones; 0 for none) and round. */
export interface PlaySpot {
  title: string;
  routine: number;
  count: number;
  round: number;
  rounds: number;
}

export interface WhatNext {
  /** The play that follows the current one, or null after the last play. */
  next: PlaySpot | null;
  /** The play under way, or null without a current track. */
  now: PlaySpot | null;
}

const indexIn = (active: readonly Track[], track: Track | null) =>
  track ? active.findIndex((candidate) => candidate.id === track.id) : -1;

/** A preview waits in front of the session; the session's own plan still holds. */
const sessionBehind = (session: SessionState): SessionState =>
  session.kind === "preview" ? session.behind : session;

function spot(input: WhatNextInput, track: Track, round: number): PlaySpot {
  return {
    title: track.title,
    routine: indexIn(input.active, track) + 1,
    count: input.active.length,
    round,
    rounds: Math.max(1, input.rounds, round),
  };
}

/** The play after the current track's play in `round`, the second of its pair still due or not. */
function playAfter(input: WhatNextInput, round: number, secondDue: boolean): PlaySpot | null {
  const { active, currentTrack } = input;
  if (currentTrack && secondDue) return spot(input, currentTrack, round);
  const following = active[indexIn(active, currentTrack) + 1];
  if (following) return spot(input, following, round);
  const first = active[0];
  return first && round < input.rounds ? spot(input, first, round + 1) : null;
}

export function whatNext(input: WhatNextInput): WhatNext {
  const session = sessionBehind(input.session);
  const { round, secondPlay } = progressOf(session);
  const { currentTrack } = input;
  if (session.kind === "complete") return { next: null, now: null };
  if (session.kind === "gap" || session.kind === "leadIn") {
    const target = session.pending.track;
    // The round has already moved on when the countdown leads into a new one.
    const endedRound = session.pending.kind === "round" ? round - 1 : round;
    return {
      next: target ? spot(input, target, round) : null,
      now: currentTrack ? spot(input, currentTrack, endedRound) : null,
    };
  }
  if (!currentTrack)
    return { next: input.active[0] ? spot(input, input.active[0], 1) : null, now: null };
  const inSession = session.kind !== "idle";
  return {
    next: playAfter(input, round, inSession && input.backToBack && !secondPlay),
    now: spot(input, currentTrack, round),
  };
}

/** "Track {k} of {N}": the routine's place among the active ones. */
export const spotLine = (play: PlaySpot) => `Track ${play.routine} of ${play.count}`;

/** "Round {r} of {R}", or null when the session has one round. */
export const roundLine = (play: PlaySpot) =>
  play.rounds > 1 ? `Round ${play.round} of ${play.rounds}` : null;
