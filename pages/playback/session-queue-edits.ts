// What an edit of the queue does to the session: hiding or removing the current track moves the
// position on or ends the session; a reset or a replacing playlist ends it. Pure, like the machine.
import type { Track } from "../library/track";
import { indexOfTrack, reorderQueue } from "./queue-positions";
import { clearPlayed, isActive, pause, resetSession, setSession, type Step } from "./session-moves";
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
  step.effects.push({ type: "store", change: { kind: "setQueue", tracks, name } });
  if (step.snapshot.session.kind === "complete") {
    setSession(step, { kind: "idle" });
    clearPlayed(step);
  }
}

/** Entries after the last: what is current (a preview, or nothing) stays current. */
function append(step: Step, tracks: readonly Track[]): void {
  const { queue, currentIndex, currentTrack } = step.context;
  const fresh = tracks.filter((track) => indexOfTrack(queue, track.id) < 0);
  if (fresh.length === 0) return;
  step.effects.push({
    type: "store",
    change: { kind: "reorder", tracks: [...queue, ...fresh], currentIndex },
  });
  if (queue.length === 0) return;
  if (currentTrack === null) {
    step.effects.push({ type: "store", change: { kind: "clearCurrent" } });
  } else if (queue[currentIndex]?.id !== currentTrack.id) {
    step.effects.push({ type: "store", change: { kind: "preview", track: currentTrack } });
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
      step.effects.push({
        type: "store",
        change: { kind: "reorder", tracks: moved.queue, currentIndex: moved.currentIndex },
      });
      return;
    }
    case "restoreHidden":
      step.effects.push({ type: "store", change: { kind: "restoreHidden" } });
      return;
    case "append":
      return append(step, edit.tracks);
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
        step.effects.push({ type: "store", change: { kind: "moveTo", index: next.index } });
      }
      if (next.kind === "end") {
        step.effects.push({ type: "store", change: { kind: "clearCurrent" } });
        endSession(step);
      }
      step.effects.push({ type: "store", change: { kind: "hide", id: edit.id } });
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
      step.effects.push({
        type: "store",
        change: { kind: "remove", index: removed, nextIndex: next.index },
      });
      // A session without a single track left has ended.
      if (next.endsSession) endSession(step);
      return;
    }
    case "clear":
      step.effects.push(
        { type: "unload" },
        { type: "store", change: { kind: "clear" } },
        { type: "cancelCountdown" },
      );
      return resetSession(step);
    case "replace":
      // Paused even with nothing playing, so a start still waiting for its answer cannot sound.
      step.effects.push(
        { type: "pause" },
        { type: "cancelCountdown" },
        { type: "store", change: { kind: "setQueue", tracks: edit.tracks, name: edit.name } },
        { type: "store", change: { kind: "restoreHidden" } },
      );
      return resetSession(step);
    case "load":
      return load(step, edit.name, edit.tracks);
    case "restore": {
      load(step, edit.name, edit.tracks);
      for (const id of edit.hidden)
        step.effects.push({ type: "store", change: { kind: "hide", id } });
      const current = edit.tracks[edit.index];
      if (current && !edit.hidden.includes(current.id)) {
        step.effects.push({ type: "store", change: { kind: "moveTo", index: edit.index } });
      }
      return;
    }
  }
}
