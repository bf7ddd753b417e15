// What an edit of the queue does to the session: hiding or removing the current track moves the
// position on or ends the session; a reset or a replacing playlist ends it. Pure, like the machine.
import type { Track } from "../../library/track";
import { indexOfTrack, reorderQueue } from "./queue-positions";
import {
  changeQueue,
  clearPlayed,
  isActive,
  pause,
  resetSession,
  setHidden,
  setSession,
  type Turn,
} from "./session-moves";
import type { QueueEdit } from "./session-snapshot";
import { afterHide, afterRemoval } from "./session-steps";

/** The session is over with nothing left to play; a countdown must not start the next play. */
function endSession(turn: Turn): void {
  const session = turn.snapshot.session;
  if (!isActive(session) && session.kind !== "starting") return;
  turn.effects.push({ type: "cancelCountdown" });
  setSession(turn, { kind: "idle" });
}

/** A playlist loaded while nothing runs; a finished session is over. */
function load(turn: Turn, name: string, tracks: readonly Track[]): void {
  changeQueue(turn, { kind: "setQueue", tracks, name });
  if (turn.snapshot.session.kind === "complete") {
    setSession(turn, { kind: "idle" });
    clearPlayed(turn);
  }
}

/** Entries after the last: what is current (a preview, or nothing) stays current. */
function append(turn: Turn, tracks: readonly Track[]): void {
  const { queue, currentIndex, currentTrack } = turn.context;
  const fresh = tracks.filter((track) => indexOfTrack(queue, track.id) < 0);
  if (fresh.length === 0) return;
  changeQueue(turn, { kind: "reorder", tracks: [...queue, ...fresh], currentIndex });
  if (queue.length === 0) return;
  if (currentTrack === null) changeQueue(turn, { kind: "clearCurrent" });
  else if (queue[currentIndex]?.id !== currentTrack.id) {
    changeQueue(turn, { kind: "preview", track: currentTrack });
  }
}

export function applyQueueEdit(turn: Turn, edit: QueueEdit): void {
  const { context } = turn;
  switch (edit.kind) {
    case "move": {
      // The same routine stays current wherever the drop puts it.
      const moved = reorderQueue(
        context.queue,
        context.currentIndex,
        edit.from,
        edit.row,
        edit.side,
      );
      if (!moved) return;
      changeQueue(turn, { kind: "reorder", tracks: moved.queue, currentIndex: moved.currentIndex });
      return;
    }
    case "restoreHidden":
      return setHidden(turn, new Set());
    case "append":
      return append(turn, edit.tracks);
    case "hide": {
      if (indexOfTrack(context.queue, edit.id) < 0) return;
      const next = afterHide(
        {
          queue: context.queue,
          hidden: context.hidden,
          currentTrackId: context.currentTrack?.id ?? null,
        },
        edit.id,
      );
      if (next.kind !== "stay") pause(turn);
      if (next.kind === "move") {
        changeQueue(turn, { kind: "moveTo", index: next.index });
      }
      if (next.kind === "end") {
        changeQueue(turn, { kind: "clearCurrent" });
        endSession(turn);
      }
      if (!context.hidden.has(edit.id)) setHidden(turn, new Set([...context.hidden, edit.id]));
      return;
    }
    case "remove": {
      const removed = indexOfTrack(context.queue, edit.track.id);
      if (removed < 0) return;
      const next = afterRemoval(
        context.queue.length,
        context.currentIndex,
        removed,
        context.playing,
      );
      if (next.pause) pause(turn);
      changeQueue(turn, { kind: "remove", index: removed, nextIndex: next.index });
      // A session without a single track left has ended.
      if (next.endsSession) endSession(turn);
      return;
    }
    case "clear":
      turn.effects.push({ type: "unload" }, { type: "cancelCountdown" });
      changeQueue(turn, { kind: "clear" });
      setHidden(turn, new Set());
      return resetSession(turn);
    case "replace":
      // Paused even with nothing playing, so a start still waiting for its answer cannot sound.
      turn.effects.push({ type: "pause" }, { type: "cancelCountdown" });
      changeQueue(turn, { kind: "setQueue", tracks: edit.tracks, name: edit.name });
      setHidden(turn, new Set());
      return resetSession(turn);
    case "load":
      return load(turn, edit.name, edit.tracks);
    case "restore": {
      load(turn, edit.name, edit.tracks);
      setHidden(turn, new Set([...context.hidden, ...edit.hidden]));
      const current = edit.tracks[edit.index];
      if (current && !edit.hidden.includes(current.id)) {
        changeQueue(turn, { kind: "moveTo", index: edit.index });
      }
      return;
    }
  }
}
