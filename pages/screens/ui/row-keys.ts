// The keys of a list of routines whose rows play on a press (the Coach View's list, the compact
// Up Next): each row takes focus, Enter plays it through the same intent as the press, Up and
// Down (Home, End) choose the row above or below.
import { focusTarget, queueKeyAction } from "../queue/queue-keys";

export function onRoutineRowKey(event: KeyboardEvent, play: () => void): void {
  const row = event.currentTarget as HTMLElement | null;
  // Keys on the row's own buttons are theirs.
  if (!row || event.target !== row) return;
  const action = queueKeyAction(event);
  if (action === null || action === "moveUp" || action === "moveDown") return;
  event.preventDefault();
  if (action === "play") {
    play();
    return;
  }
  const rows = [...(row.parentElement?.children ?? [])] as HTMLElement[];
  const target = focusTarget(rows.length, rows.indexOf(row), action);
  if (target !== null) rows[target]?.focus();
}
