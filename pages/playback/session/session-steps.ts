// What a session does next, as plain answers from a snapshot of the queue and the session. The
// engine and the queue operations carry the answers out; nothing here touches state.
import type { Track } from "../../library/track";
import { firstActiveIndex, indexOfTrack, nextActiveIndex } from "./queue-positions";

export interface EndSnapshot {
  queue: readonly Track[];
  hidden: ReadonlySet<string>;
  currentIndex: number;
  backToBack: boolean;
  /** The current track's first play of a back-to-back pair is behind it. */
  secondPlayDone: boolean;
  round: number;
  rounds: number;
  /** The next play starts by itself; otherwise it is made ready and waits for the coach. */
  autoplay: boolean;
}

/** A play the session moves on to. */
export type ContinueStep =
  /** The back-to-back pair's second play of the same track. */
  | { kind: "replay" }
  | { kind: "next"; index: number }
  /** The first active track again, in the following round. */
  | { kind: "round"; index: number };

export type EndStep =
  | ContinueStep
  /** The coach starts the next play: it is made ready, and nothing sounds until then. */
  | { kind: "wait"; play: ContinueStep }
  | { kind: "complete" }
  /** Nothing active is left to continue with, and no session to complete. */
  | { kind: "stop" };

/** What follows the end of a play. */
export function nextAfterEnd(snapshot: EndSnapshot): EndStep {
  const step = continuation(snapshot);
  if (snapshot.autoplay || step.kind === "complete" || step.kind === "stop") return step;
  return { kind: "wait", play: step };
}

function continuation(
  snapshot: EndSnapshot,
): ContinueStep | { kind: "complete" } | { kind: "stop" } {
  if (snapshot.backToBack && !snapshot.secondPlayDone) return { kind: "replay" };
  const { queue, hidden } = snapshot;
  const first = firstActiveIndex(queue, hidden);
  if (first === null) return { kind: "stop" };
  const next = nextActiveIndex(queue, hidden, snapshot.currentIndex);
  if (next !== null) return { kind: "next", index: next };
  if (snapshot.round < snapshot.rounds) return { kind: "round", index: first };
  return { kind: "complete" };
}

export interface HideSnapshot {
  queue: readonly Track[];
  hidden: ReadonlySet<string>;
  currentTrackId: string | null;
}

export type HideStep =
  /** The hidden track is not the current one: the position stays. */
  | { kind: "stay" }
  /** The current track was hidden: pause, and the next visible track becomes current. */
  | { kind: "move"; index: number }
  /** The current track was the last visible one: pause, nothing is current, the session ends. */
  | { kind: "end" };

/** What hiding the track `id` does to the current position; the search never wraps. */
export function afterHide(snapshot: HideSnapshot, id: string): HideStep {
  if (snapshot.currentTrackId !== id) return { kind: "stay" };
  const position = indexOfTrack(snapshot.queue, id);
  const next = nextActiveIndex(snapshot.queue, snapshot.hidden, position);
  return next === null ? { kind: "end" } : { kind: "move", index: next };
}

export interface RemovalStep {
  /** The current position once the track is out of the queue. */
  index: number;
  /** The removed track was the current one and was playing. */
  pause: boolean;
  /** Nothing is left to play: the session has ended. */
  endsSession: boolean;
}

/** What removing the track at `removed` does to the current position. */
export function afterRemoval(
  length: number,
  current: number,
  removed: number,
  playing: boolean,
): RemovalStep {
  const rest = length - 1;
  const isCurrent = removed === current;
  let index = current;
  if (removed < current) index = Math.max(0, current - 1);
  else if (isCurrent && rest > 0) index = Math.min(current, rest - 1);
  return {
    index,
    pause: isCurrent && playing,
    endsSession: isCurrent && rest === 0,
  };
}
