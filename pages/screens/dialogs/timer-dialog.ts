// "Add Timer": a routine without music for the queue or a saved playlist, from a preset (the beam
// routine, the fall clock, the touch warm-ups) or as the coach's own (a length, calls at chosen
// seconds left, a closing signal). The choices are checked here; the view only shows them.
import { batch, computed, signal, type ReadonlySignal, type Signal } from "@preact/signals-core";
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

export interface TimerDestinations {
  appendToQueue(tracks: readonly Track[]): void;
  appendTracksToPlaylist(playlistId: string, tracks: readonly Track[]): unknown;
}

export interface TimerDialog {
  open: ReadonlySignal<boolean>;
  /** What the coach chooses and types; the view writes them as they change. */
  target: Signal<string>;
  title: Signal<string>;
  lengthText: Signal<string>;
  callsText: Signal<string>;
  closing: Signal<boolean>;
  /** What is wrong with the coach's own timer, or null when it can be made. */
  problem: ReadonlySignal<string | null>;
  openTimerDialog(target?: string): void;
  dismiss(): void;
  /** Adds a preset's timer where the dialog points; the dialog closes. */
  addPreset(destinations: TimerDestinations, id: TimerPresetId): Track | null;
  /** Adds the coach's own timer; null, with the dialog left open, while its settings are wrong. */
  addCustom(destinations: TimerDestinations): Track | null;
}

export function createTimerDialog(): TimerDialog {
  const open = signal(false, { name: "timerDialogOpen" });
  const target = signal(QUEUE_TARGET, { name: "timerTarget" });
  const title = signal("", { name: "timerTitle" });
  const lengthText = signal("1:00", { name: "timerLengthText" });
  const callsText = signal("", { name: "timerCallsText" });
  const closing = signal(true, { name: "timerClosing" });
  const problem = computed(() => {
    const seconds = readTimeText(lengthText.value);
    if (seconds === null || Math.round(seconds) < 1) return "Enter a length such as 1:30 or 45";
    if (Math.round(seconds) > MAX_TIMER_SECONDS) return "A timer runs at most 60:00";
    const calls = parseCalls(callsText.value);
    if (callsText.value.trim() !== "" && calls.length === 0) {
      return "Enter calls as seconds left, such as 20, 10";
    }
    if (calls.some((left) => left <= 0 || left >= seconds)) {
      return "Each call must come before the time is up";
    }
    return null;
  });

  function place(destinations: TimerDestinations, track: Track): void {
    const where = target.peek();
    if (where === QUEUE_TARGET) destinations.appendToQueue([track]);
    else destinations.appendTracksToPlaylist(where, [track]);
    open.value = false;
  }

  return {
    open,
    target,
    title,
    lengthText,
    callsText,
    closing,
    problem,
    openTimerDialog(where = QUEUE_TARGET) {
      batch(() => {
        target.value = where;
        title.value = "";
        lengthText.value = "1:00";
        callsText.value = "";
        closing.value = true;
        open.value = true;
      });
    },
    dismiss() {
      open.value = false;
    },
    addPreset(destinations, id) {
      const preset = TIMER_PRESETS.find((known) => known.id === id);
      const track = preset ? makeTimerTrack({ ...preset, preset: preset.id }) : null;
      if (track) place(destinations, track);
      return track;
    },
    addCustom(destinations) {
      if (problem.peek() !== null) return null;
      const track = makeTimerTrack({
        title: title.peek(),
        seconds: readTimeText(lengthText.peek()) ?? 0,
        calls: parseCalls(callsText.peek()),
        closing: closing.peek(),
      });
      if (track) place(destinations, track);
      return track;
    },
  };
}
