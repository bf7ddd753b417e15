import { effect } from "@preact/signals-core";
import { describe, expect, it, vi } from "vitest";
import { reorderQueue } from "../../playback/queue-operations";
import { createQueueDrag } from "./queue-drag";

describe("dragging in the queue column", () => {
  it("drops on the side of the latest drag-over, then clears everything at the end", () => {
    const drag = createQueueDrag();
    const move = vi.fn();
    drag.start(0);
    drag.over(3, 0.8);
    drag.over(3, 0.2);
    expect([drag.hovered.value, drag.side.value]).toEqual([3, "above"]);
    drag.drop(3, move);
    expect(move).toHaveBeenCalledWith(0, 3, "above");
    drag.end();
    expect([drag.dragged.value, drag.hovered.value, drag.side.value]).toEqual([
      null,
      null,
      "below",
    ]);
  });

  it.each([
    ["on the dragged row itself", (d: ReturnType<typeof createQueueDrag>) => d.start(2), 2],
    ["without a drag from the column", () => {}, 1],
  ])("does nothing when dropped %s", (_, begin, row) => {
    const drag = createQueueDrag();
    const move = vi.fn();
    begin(drag);
    drag.over(row, 0.1);
    drag.drop(row, move);
    expect(move).not.toHaveBeenCalled();
    expect(drag.hovered.value).toBeNull();
  });

  it("forgets the side of an earlier drag once that drag ended", () => {
    const drag = createQueueDrag();
    const move = vi.fn();
    drag.start(0);
    drag.over(1, 0.1);
    drag.end();
    drag.start(3);
    drag.drop(1, move);
    expect(move).toHaveBeenCalledWith(3, 1, "below");
  });

  it("clears the hover when the pointer leaves that row only", () => {
    const drag = createQueueDrag();
    drag.start(0);
    drag.over(2, 0.7);
    drag.leave(1);
    expect(drag.hovered.value).toBe(2);
    drag.leave(2);
    expect(drag.hovered.value).toBeNull();
  });

  it("moves D above C with B hidden: A, B, D, C", () => {
    const ids = ["A", "B", "C", "D"];
    const list = ids.map((id) => ({ id }) as never);
    const drag = createQueueDrag();
    let result: string[] = [];
    drag.start(3);
    drag.over(2, 0.25);
    drag.drop(2, (from, row, side) => {
      result = reorderQueue(list, 0, from, row, side)!.queue.map((t) => (t as { id: string }).id);
    });
    expect(result).toEqual(["A", "B", "D", "C"]);
  });

  it("a drag over a long queue changes the marks of the rows it passes alone", () => {
    const drag = createQueueDrag();
    const drawn: number[] = [];
    const stops = Array.from({ length: 300 }, (_, position) =>
      effect(() => {
        drag.markAt(position).value;
        drawn.push(position);
      }),
    );
    drawn.length = 0;
    drag.start(10);
    expect(drawn).toEqual([10]);
    drawn.length = 0;
    for (const [row, fraction] of [
      [11, 0.2],
      [11, 0.3],
      [11, 0.8],
      [12, 0.1],
      [12, 0.2],
    ] as const) {
      drag.over(row, fraction);
    }
    // Row 11 marked above, then below, then left; row 12 marked once.
    expect(drawn).toEqual([11, 11, 11, 12]);
    expect([drag.markAt(11).value, drag.markAt(12).value, drag.markAt(10).value]).toEqual([
      null,
      "drop-above",
      "dragged",
    ]);
    drawn.length = 0;
    drag.end();
    expect(drawn.sort((a, b) => a - b)).toEqual([10, 12]);
    for (const stop of stops) stop();
  });
});
