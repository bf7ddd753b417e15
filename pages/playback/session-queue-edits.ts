// What an edit of the queue does to the session: hiding or removing the current track moves the
// position on or ends the session; a reset or a replacing playlist ends it. Pure, like the machine.
import type { Track } from "../library/track";
import { indexOfTrack, reorderQueue } from "./queue-positions";
import {
  changeQueue,
  clearPlayed,
  isActive,
  pause,
  resetSession,
  setHidden,
  setSession,
  type Step,
} from "./session-moves";
import type { QueueEdit } from "./session-snapshot";
import { afterHide, afterRemoval } from "./session-steps";

/** The session is over with nothing left to play; a countdown must not start the next play. */
function endSession(step: Step): void {
  const session = step.snapshot.session;
  if (!isActive(session) && session.kind !== "starting") return;
  step.effects.push({ type: "cancelCountdown" });
  setSession(step, { kind: "idle" });
}

/** A playlist loaded while nothing runs; a finished session is over. */
function load(step: Step, name: string, tracks: readonly Track[]): void {
  changeQueue(step, { kind: "setQueue", tracks, name });
  if (step.snapshot.session.kind === "complete") {
    setSession(step, { kind: "idle" });
    clearPlayed(step);
  }
}

export function applyQueueEdit(step: Step, edit: QueueEdit): void {
  const { context } = step;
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
      changeQueue(step, { kind: "reorder", tracks: moved.queue, currentIndex: moved.currentIndex });
      return;
    }
    case "restoreHidden":
      return setHidden(step, new Set());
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
      if (next.kind !== "stay") pause(step);
      if (next.kind === "move") {
        changeQueue(step, { kind: "moveTo", index: next.index });
      }
      if (next.kind === "end") {
        changeQueue(step, { kind: "clearCurrent" });
        endSession(step);
      }
      if (!context.hidden.has(edit.id)) setHidden(step, new Set([...context.hidden, edit.id]));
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
      if (next.pause) pause(step);
      changeQueue(step, { kind: "remove", index: removed, nextIndex: next.index });
      // A session without a single track left has ended.
      if (next.endsSession) endSession(step);
      return;
    }
    case "clear":
      step.effects.push({ type: "unload" }, { type: "cancelCountdown" });
      changeQueue(step, { kind: "clear" });
      setHidden(step, new Set());
      return resetSession(step);
    case "replace":
      // Paused even with nothing playing, so a start still waiting for its answer cannot sound.
      step.effects.push({ type: "pause" }, { type: "cancelCountdown" });
      changeQueue(step, { kind: "setQueue", tracks: edit.tracks, name: edit.name });
      setHidden(step, new Set());
      return resetSession(step);
    case "load":
      return load(step, edit.name, edit.tracks);
    case "restore": {
      load(step, edit.name, edit.tracks);
      setHidden(step, new Set([...context.hidden, ...edit.hidden]));
      const current = edit.tracks[edit.index];
      if (current && !edit.hidden.includes(current.id)) {
        changeQueue(step, { kind: "moveTo", index: edit.index });
      }
      return;
    }
  }
}
