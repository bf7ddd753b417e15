// The session card's lines.
import { sessionFormat } from "../../playback/timing";

/** "{n} track(s) • {total} total", with " ({k} hidden)" when tracks are hidden. */
export function sessionLine(
  activeCount: number,
  totalSeconds: number,
  hiddenCount: number,
): string {
  const tracks = `${activeCount} ${activeCount === 1 ? "track" : "tracks"}`;
  const hidden = hiddenCount > 0 ? ` (${hiddenCount} hidden)` : "";
  return `${tracks} • ${sessionFormat(totalSeconds)} total${hidden}`;
}

/** "{k} of {n} completed": k active tracks stand before the current one. */
export function progressText(activeIndex: number, activeCount: number): string {
  return `${Math.max(0, activeIndex)} of ${activeCount} completed`;
}
