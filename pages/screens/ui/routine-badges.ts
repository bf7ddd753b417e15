// The small marks on a routine's rows that say its music is not played as it comes: trimmed, at
// another tempo, louder or softer. Each has a short text and a label that says it in words.
// Framework-free.
import { routineSettings, type RoutineFields } from "../../library/routine";
import { timeText } from "../dialogs/routine-entry-text";

export type RoutineBadgeKind = "trim" | "tempo" | "gain";

export interface RoutineBadge {
  kind: RoutineBadgeKind;
  text: string;
  label: string;
}

const MINUS = "\u2212";

/** The badges of a routine, in the order trim, tempo, gain; none for a routine played as it comes. */
export function routineBadges(track: RoutineFields & { durationSeconds: number }): RoutineBadge[] {
  const length = track.durationSeconds > 0 ? track.durationSeconds : undefined;
  const settings = routineSettings(track, length);
  const badges: RoutineBadge[] = [];
  if (settings.startSeconds > 0 || settings.endSeconds !== null) {
    const from = timeText(settings.startSeconds);
    const to = settings.endSeconds === null ? null : timeText(settings.endSeconds);
    badges.push({
      kind: "trim",
      text: `${from}\u2013${to ?? "end"}`,
      label: `Trimmed: plays from ${from} to ${to ?? "the end"}`,
    });
  }
  if (settings.tempoPercent !== 0) {
    const tempo = `${100 + settings.tempoPercent}%`;
    badges.push({ kind: "tempo", text: tempo, label: `Tempo ${tempo}` });
  }
  if (settings.gainOffsetDb !== 0) {
    const size = Math.abs(settings.gainOffsetDb);
    const gain = `${settings.gainOffsetDb > 0 ? "+" : MINUS}${size} dB`;
    badges.push({ kind: "gain", text: gain, label: `Gain ${gain}` });
  }
  return badges;
}
