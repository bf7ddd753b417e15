// "Add Timer": a routine without music for the queue or a saved playlist, from a preset (the beam
// routine, the fall clock, the touch warm-ups) or as the coach's own (a length, calls at chosen
// seconds left, a closing signal). The choices are checked here; the view only shows them.
import { batch, computed, signal } from "@preact/signals-core";
import {
  MAX_TIMER_SECONDS,
  parseCalls,
  TIMER_PRESETS,
  type TimerPresetId,
} from "../../library/timer-fields";
import { makeTimerTrack } from "../../library/timer-track";
import type { Track } from "../../library/track";
import { readTimeText } from "./routine-entry-text";

/** Where a new timer goes: the session's queue, or the saved playlist with this id. */
export const QUEUE_TARGET = "queue";

export const timerDialogOpen = signal(false, { name: "timerDialogOpen" });
export const timerTarget = signal(QUEUE_TARGET, { name: "timerTarget" });
export const timerTitle = signal("", { name: "timerTitle" });
export const timerLengthText = signal("1:00", { name: "timerLengthText" });
export const timerCallsText = signal("", { name: "timerCallsText" });
export const timerClosing = signal(true, { name: "timerClosing" });

export interface TimerDestinations {
  appendToQueue(tracks: readonly Track[]): void;
  appendTracksToPlaylist(playlistId: string, tracks: readonly Track[]): unknown;
}

/** What is wrong with the coach's own timer, or null when it can be made. */
export const customTimerProblem = computed(() => {
  const seconds = readTimeText(timerLengthText.value);
  if (seconds === null || Math.round(seconds) < 1) return "Enter a length such as 1:30 or 45";
  if (Math.round(seconds) > MAX_TIMER_SECONDS) return "A timer runs at most 60:00";
  const calls = parseCalls(timerCallsText.value);
  if (timerCallsText.value.trim() !== "" && calls.length === 0) {
    return "Enter calls as seconds left, such as 20, 10";
  }
  if (calls.some((left) => left <= 0 || left >= seconds)) {
    return "Each call must come before the time is up";
  }
  return null;
});

export function openTimerDialog(target: string = QUEUE_TARGET): void {
  batch(() => {
    timerTarget.value = target;
    timerTitle.value = "";
    timerLengthText.value = "1:00";
    timerCallsText.value = "";
    timerClosing.value = true;
    timerDialogOpen.value = true;
  });
}

export function dismissTimerDialog(): void {
  timerDialogOpen.value = false;
}

function place(destinations: TimerDestinations, track: Track): void {
  const target = timerTarget.peek();
  if (target === QUEUE_TARGET) destinations.appendToQueue([track]);
  else destinations.appendTracksToPlaylist(target, [track]);
  timerDialogOpen.value = false;
}

/** Adds a preset's timer where the dialog points; the dialog closes. */
export function addPresetTimer(destinations: TimerDestinations, id: TimerPresetId): Track | null {
  const preset = TIMER_PRESETS.find((known) => known.id === id);
  const track = preset ? makeTimerTrack({ ...preset, preset: preset.id }) : null;
  if (track) place(destinations, track);
  return track;
}

/** Adds the coach's own timer; null, with the dialog left open, while its settings are wrong. */
export function addCustomTimer(destinations: TimerDestinations): Track | null {
  if (customTimerProblem.peek() !== null) return null;
  const track = makeTimerTrack({
    title: timerTitle.peek(),
    seconds: readTimeText(timerLengthText.peek()) ?? 0,
    calls: parseCalls(timerCallsText.peek()),
    closing: timerClosing.peek(),
  });
  if (track) place(destinations, track);
  return track;
}
