// The queue by keyboard: each row takes focus in order; Enter plays the chosen routine through
// the same guarded intent as a press; Alt+Up and Alt+Down move it one place; Up and Down (and
// Home, End) move the focus. Left, Right and Space stay the session's keys.
import type { DropSide } from "../../playback/queue-operations";

export type QueueKeyAction =
  "play" | "moveUp" | "moveDown" | "focusUp" | "focusDown" | "focusFirst" | "focusLast";

export interface QueueKeyEvent {
  key: string;
  altKey?: boolean;
  ctrlKey?: boolean;
  metaKey?: boolean;
  shiftKey?: boolean;
}

/** What a key pressed on a queue row does, or null when the row leaves it alone. */
export function queueKeyAction(event: QueueKeyEvent): QueueKeyAction | null {
  if (event.ctrlKey || event.metaKey || event.shiftKey) return null;
  if (event.altKey) {
    if (event.key === "ArrowUp") return "moveUp";
    if (event.key === "ArrowDown") return "moveDown";
    return null;
  }
  switch (event.key) {
    case "Enter":
      return "play";
    case "ArrowUp":
      return "focusUp";
    case "ArrowDown":
      return "focusDown";
    case "Home":
      return "focusFirst";
    case "End":
      return "focusLast";
    default:
      return null;
  }
}

export interface QueueMove {
  from: number;
  row: number;
  side: DropSide;
}

/**
 * The move that takes the shown row `index` one place up or down, in full-queue positions: a
 * hidden routine between two shown ones is passed over, as a drag passes over it.
 */
export function keyboardMove(
  rows: readonly { queuePosition: number }[],
  index: number,
  direction: "up" | "down",
): QueueMove | null {
  const neighbour = rows[direction === "up" ? index - 1 : index + 1];
  const moved = rows[index];
  if (!neighbour || !moved) return null;
  return {
    from: moved.queuePosition,
    row: neighbour.queuePosition,
    side: direction === "up" ? "above" : "below",
  };
}

/** The shown row that takes the focus, or null when it stays where it is. */
export function focusTarget(count: number, index: number, action: QueueKeyAction): number | null {
  const target =
    action === "focusUp"
      ? index - 1
      : action === "focusDown"
        ? index + 1
        : action === "focusFirst"
          ? 0
          : action === "focusLast"
            ? count - 1
            : -1;
  return target >= 0 && target < count && target !== index ? target : null;
}
