// Reordering the queue column by dragging a row onto another. Positions are positions in the
// full queue. The drop reads the side that the latest drag-over computed, not the drawn one.
import { batch, signal, type ReadonlySignal } from "@preact/signals-core";
import type { DropSide } from "../../playback/queue-operations";

export type MoveTrack = (from: number, row: number, side: DropSide) => void;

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
}

export function createQueueDrag(): QueueDrag {
  const dragged = signal<number | null>(null, { name: "draggedPosition" });
  const hovered = signal<number | null>(null, { name: "hoveredPosition" });
  const side = signal<DropSide>("below", { name: "dropSide" });
  let latestSide: DropSide = "below";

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
  };
}

/** The one drag of the page's queue column. */
export const queueDrag = createQueueDrag();
