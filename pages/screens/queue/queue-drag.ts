// Reordering the queue column by dragging a row onto another. Positions are positions in the
// full queue. The drop reads the side that the latest drag-over computed, not the drawn one.
import { batch, computed, signal, type ReadonlySignal } from "@preact/signals-core";
import type { DropSide } from "../../playback/queue-operations";

export type MoveTrack = (from: number, row: number, side: DropSide) => void;

/** How one row is drawn during a drag: the row dragged, a drop mark on one side, or plain. */
export type RowMark = "dragged" | "drop-above" | "drop-below" | null;

export interface QueueDrag {
  dragged: ReadonlySignal<number | null>;
  hovered: ReadonlySignal<number | null>;
  side: ReadonlySignal<DropSide>;
  start(position: number): void;
  /** `fraction`: how far down the row the pointer is, 0 at its top edge. */
  over(position: number, fraction: number): void;
  leave(position: number): void;
  drop(position: number, move: MoveTrack): void;
  end(): void;
  /**
   * The row's own mark, which changes only for the rows the drag passes: a row that reads it
   * is drawn again only then, not on every drag-over of a long queue.
   */
  markAt(position: number): ReadonlySignal<RowMark>;
}

export function createQueueDrag(): QueueDrag {
  const dragged = signal<number | null>(null, { name: "draggedPosition" });
  const hovered = signal<number | null>(null, { name: "hoveredPosition" });
  const side = signal<DropSide>("below", { name: "dropSide" });
  let latestSide: DropSide = "below";
  const marks = new Map<number, ReadonlySignal<RowMark>>();

  function markAt(position: number): ReadonlySignal<RowMark> {
    let mark = marks.get(position);
    if (!mark) {
      mark = computed<RowMark>(() => {
        const from = dragged.value;
        if (from === null) return null;
        if (from === position) return "dragged";
        return hovered.value === position ? `drop-${side.value}` : null;
      });
      marks.set(position, mark);
    }
    return mark;
  }

  function end(): void {
    latestSide = "below";
    batch(() => {
      dragged.value = null;
      hovered.value = null;
      side.value = "below";
    });
  }

  return {
    dragged,
    hovered,
    side,
    start(position) {
      dragged.value = position;
    },
    over(position, fraction) {
      if (dragged.value === null || dragged.value === position) return;
      latestSide = fraction < 0.5 ? "above" : "below";
      batch(() => {
        hovered.value = position;
        side.value = latestSide;
      });
    },
    leave(position) {
      if (hovered.value === position) hovered.value = null;
    },
    drop(position, move) {
      const from = dragged.value;
      if (from === null || from === position) return;
      move(from, position, latestSide);
    },
    end,
    markAt,
  };
}
