// The routine sheet's state: the track it edits and the settings as the coach changes them, each
// change clamped at once so the sheet always shows what will be saved. Framework-free.
import { computed, signal } from "@preact/signals-core";
import type { QueueStore } from "../../library/queue-store";
import {
  MIN_ROUTINE_SECONDS,
  routineRecord,
  routineSettings,
  type RoutineSettings,
} from "../../library/routine";
import { saveRoutine, withRoutine } from "../../library/routine-edits";
import type { Track } from "../../library/track";
import type { PlaybackEngine } from "../../playback/engine";

export interface RoutineDraft {
  track: Track;
  settings: RoutineSettings;
}

export const routineDraft = signal<RoutineDraft | null>(null, { name: "routineDraft" });

/** The track as it would play with the sheet's settings (for the preview). */
export const draftTrack = computed(() => {
  const draft = routineDraft.value;
  return draft ? withRoutine(draft.track, routineRecord(draft.settings)) : null;
});

export function openRoutineSheet(track: Track): void {
  routineDraft.value = { track, settings: routineSettings(track, track.durationSeconds) };
}

/** One or more settings changed by the coach; the others stay, all within their ranges. */
export function changeRoutine(change: Partial<RoutineSettings>): void {
  const draft = routineDraft.value;
  if (!draft) return;
  const wanted = { ...draft.settings, ...change };
  // An end point moved onto the start stops short of it; a start moved onto the end, likewise.
  if (change.endSeconds !== undefined && change.endSeconds !== null) {
    wanted.endSeconds = Math.max(change.endSeconds, wanted.startSeconds + MIN_ROUTINE_SECONDS);
  }
  const settings = routineSettings(routineRecord(wanted), draft.track.durationSeconds);
  routineDraft.value = { ...draft, settings };
}

/** The end of the routine as the sheet shows it: the end point, or the file's end. */
export function shownEnd(draft: RoutineDraft): number {
  return draft.settings.endSeconds ?? draft.track.durationSeconds;
}

export type Handle = "start" | "end";

/** The handle a press at `seconds` on the strip takes: the nearer one, the end on a tie. */
export function nearerHandle(draft: RoutineDraft, seconds: number): Handle {
  const start = draft.settings.startSeconds;
  return Math.abs(seconds - start) < Math.abs(seconds - shownEnd(draft)) ? "start" : "end";
}

export function moveHandle(handle: Handle, seconds: number): void {
  if (handle === "start") changeRoutine({ startSeconds: seconds });
  else changeRoutine({ endSeconds: seconds });
}

export function saveRoutineSheet(
  store: Pick<QueueStore, "queue" | "currentTrack" | "replaceTrack">,
  engine: Pick<PlaybackEngine, "endPreview">,
): void {
  const draft = routineDraft.value;
  if (!draft) return;
  engine.endPreview();
  saveRoutine(store, draft.track.id, routineRecord(draft.settings));
  routineDraft.value = null;
}

export function cancelRoutineSheet(engine: Pick<PlaybackEngine, "endPreview">): void {
  engine.endPreview();
  routineDraft.value = null;
}

/** Tenths of a second as m:ss.t, for the start and end points. */
export function pointText(seconds: number): string {
  const tenths = Math.round(Math.max(0, seconds) * 10);
  const minutes = Math.floor(tenths / 600);
  const rest = (tenths % 600) / 10;
  return `${minutes}:${rest.toFixed(1).padStart(4, "0")}`;
}

/** The tempo as the coach reads it: "100%" plain, "110%" at +10 %. */
export function tempoText(tempoPercent: number): string {
  return `${100 + tempoPercent}%`;
}

/** The Coach View's badge: shown only when the routine does not play at 100 %. */
export function tempoBadge(track: Pick<Track, "tempoPercent"> | null): string | null {
  const tempo = track ? routineSettings(track).tempoPercent : 0;
  return tempo === 0 ? null : `Tempo ${tempoText(tempo)}`;
}
