// What a phone remote is told about the session: one small state message, built from the same
// views every screen reads (what plays next comes from what-next.ts through the session timing),
// and the words the phone may send back. See docs/remote-protocol.md.
import type { Intent } from "./intents";
import type { PlaySpot, WhatNext } from "../session/what-next";

export type RemoteStatus = "playing" | "paused" | "countdown" | "stopped" | "complete";

export interface RemoteNext {
  title: string;
  routine: number;
  routines: number;
  round: number;
  rounds: number;
}

export interface RemoteState {
  type: "state";
  title: string;
  status: RemoteStatus;
  /** Whole seconds into the routine. */
  position: number;
  /** The routine's length in seconds; 0 while unknown. */
  duration: number;
  /** Seconds left of the gap countdown, or null outside one. */
  countdown: number | null;
  /** The gap's countdown stands still until the coach resumes it. */
  held: boolean;
  round: number;
  rounds: number;
  /** The routine's place among the active ones (1-based; 0 without one) and their count. */
  routine: number;
  routines: number;
  /** The play that follows, or null at the end of the session. */
  next: RemoteNext | null;
}

export interface RemoteFacts {
  isPlaying: boolean;
  countdownActive: boolean;
  countdownRemaining: number;
  countdownHeld: boolean;
  sessionActive: boolean;
  sessionComplete: boolean;
  title: string | null;
  position: number;
  duration: number;
  rounds: number;
  whatNext: WhatNext;
}

const whole = (seconds: number) =>
  Number.isFinite(seconds) && seconds > 0 ? Math.floor(seconds) : 0;

function statusOf(facts: RemoteFacts): RemoteStatus {
  if (facts.sessionComplete) return "complete";
  if (facts.countdownActive) return "countdown";
  if (facts.isPlaying) return "playing";
  return facts.sessionActive || facts.title !== null ? "paused" : "stopped";
}

const nextOf = (play: PlaySpot | null): RemoteNext | null =>
  play
    ? {
        title: play.title,
        routine: play.routine,
        routines: play.count,
        round: play.round,
        rounds: play.rounds,
      }
    : null;

export function remoteState(facts: RemoteFacts): RemoteState {
  const now = facts.whatNext.now;
  return {
    type: "state",
    title: facts.title ?? "",
    status: statusOf(facts),
    position: whole(facts.position),
    duration: whole(facts.duration),
    countdown: facts.countdownActive ? whole(facts.countdownRemaining) : null,
    held: facts.countdownActive && facts.countdownHeld,
    round: now?.round ?? 1,
    rounds: now?.rounds ?? Math.max(1, facts.rounds),
    routine: now?.routine ?? 0,
    routines: now?.count ?? 0,
    next: nextOf(facts.whatNext.next),
  };
}

/** The longest title a phone is sent, in characters. */
export const LONGEST_REMOTE_TITLE = 300;

const cut = (text: string) => {
  let out = "";
  let count = 0;
  // Character by character, stopping at the limit: a runaway title is never walked whole.
  for (const character of text) {
    if (count++ === LONGEST_REMOTE_TITLE) break;
    out += character;
  }
  return out;
};

/** The message as sent: titles cut, so it stays far below the 4 KB the shell passes on. */
export function remoteStateText(state: RemoteState): string {
  const next = state.next ? { ...state.next, title: cut(state.next.title) } : null;
  return JSON.stringify({ ...state, title: cut(state.title), next });
}

export const REMOTE_COMMANDS = ["start", "pause", "resume", "next", "previous", "stopAll"] as const;
export type RemoteCommand = (typeof REMOTE_COMMANDS)[number];

export function isRemoteCommand(value: unknown): value is RemoteCommand {
  return (REMOTE_COMMANDS as readonly unknown[]).includes(value);
}

/** The intent a phone's command stands for; the phone has asked its coach already. */
export function remoteIntent(command: RemoteCommand): Intent {
  switch (command) {
    case "start":
    case "resume":
      return { kind: "start" };
    case "pause":
      return { kind: "pause" };
    case "next":
      return { kind: "next" };
    case "previous":
      return { kind: "previous" };
    case "stopAll":
      return { kind: "stopAll" };
  }
}
