import { describe, expect, it } from "vitest";
import type { Track } from "../../library/track";
import { reorderQueue } from "../../playback/queue-operations";
import { focusTarget, keyboardMove, queueKeyAction, type QueueKeyEvent } from "./queue-keys";
import { queueRows } from "./queue-rows";

const track = (id: string) => ({ id, title: id, durationSeconds: 60 }) as Track;

describe("the queue's keys", () => {
  it.each<[QueueKeyEvent, ReturnType<typeof queueKeyAction>]>([
    [{ key: "Enter" }, "play"],
    [{ key: "ArrowUp", altKey: true }, "moveUp"],
    [{ key: "ArrowDown", altKey: true }, "moveDown"],
    [{ key: "ArrowUp" }, "focusUp"],
    [{ key: "ArrowDown" }, "focusDown"],
    [{ key: "Home" }, "focusFirst"],
    [{ key: "End" }, "focusLast"],
    // Left, Right and Space are the session's own keys; chords belong to the window.
    [{ key: "ArrowLeft" }, null],
    [{ key: "ArrowRight" }, null],
    [{ key: " " }, null],
    [{ key: "Enter", altKey: true }, null],
    [{ key: "ArrowUp", ctrlKey: true }, null],
    [{ key: "ArrowDown", altKey: true, shiftKey: true }, null],
  ])("%o → %s", (event, action) => {
    expect(queueKeyAction(event)).toBe(action);
  });

  // Titles in queue order after the shown row `index` moves, with "H" hidden; the current
  // routine's place follows it.
  const after = (index: number, direction: "up" | "down") => {
    const queue = ["A", "H", "B", "C"].map(track);
    const rows = queueRows({
      queue,
      hidden: new Set(["H"]),
      current: queue[2]!,
      currentIndex: 2,
      played: new Set(),
      isPlaying: false,
      countdownActive: false,
      countdownRemaining: 0,
      currentRound: 1,
      rounds: 1,
    });
    const move = keyboardMove(rows, index, direction);
    if (!move) return null;
    const moved = reorderQueue(queue, 2, move.from, move.row, move.side);
    return moved && { order: moved.queue.map((t) => t.id).join(""), current: moved.currentIndex };
  };

  it.each<[number, "up" | "down", { order: string; current: number } | null]>([
    // B passes over the hidden routine and above A, and stays the current one.
    [1, "up", { order: "BAHC", current: 0 }],
    [1, "down", { order: "AHCB", current: 3 }],
    [0, "down", { order: "HBAC", current: 1 }],
    [2, "up", { order: "AHCB", current: 3 }],
    // At either end the row stays.
    [0, "up", null],
    [2, "down", null],
  ])("shown row %i moved %s", (index, direction, expected) => {
    expect(after(index, direction)).toEqual(expected);
  });

  it.each<[number, ReturnType<typeof queueKeyAction>, number | null]>([
    [1, "focusUp", 0],
    [1, "focusDown", 2],
    [0, "focusUp", null],
    [2, "focusDown", null],
    [1, "focusFirst", 0],
    [1, "focusLast", 2],
    [2, "focusLast", null],
  ])("from row %i, %s focuses %s", (index, action, target) => {
    expect(focusTarget(3, index, action!)).toBe(target);
  });
});
