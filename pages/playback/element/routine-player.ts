// The loaded routine on the audio element: its tempo with the pitch kept, its start point (again
// once the file's metadata is known, as WebKit may not move before), and the watch that fades it
// before its end point and ends the play there.
import { computed, signal, type ReadonlySignal, type Signal } from "@preact/signals-core";
import { playbackRateOf, routineSettings } from "../../library/routine";
import type { Track } from "../../library/track";
import type { Clock } from "../clock";
import type { PlaybackElement } from "./playback-element";
import { createRoutineWatch, END_SLACK_SECONDS, routineBounds } from "./routine-watch";

export interface RoutinePlayerOptions {
  element: PlaybackElement;
  clock: Clock;
  /** The fade before the end point, 0..1, multiplied into the music's level. */
  level: Signal<number>;
  /** The end point is reached: the play ends there, as if the file had. */
  reachEnd(at: number): void;
}

export interface RoutinePlayer {
  /** The track whose routine the element plays. */
  readonly routine: ReadonlySignal<Track | null>;
  readonly gainOffsetDb: ReadonlySignal<number>;
  /** A new source holds `track`: its tempo, and its start point. */
  loaded(track: Track): void;
  /** The same track as saved again (an edit): its tempo and end at once, the position kept. */
  edited(track: Track): void;
  /** The element's rate once more, after a reload of the same file. */
  applyTempo(): void;
  toStartPoint(): void;
  /** A routine that stopped at its end plays again from its start, as an ended file does. */
  rewindIfOver(): void;
  /** A start point still waiting for the metadata no longer applies (a pause). */
  dropPendingStart(): void;
  metadataKnown(): void;
  /** Looks at the position now (an element event). */
  check(): void;
  fadeOutSeconds(): number;
  stop(): void;
}

export function createRoutinePlayer(options: RoutinePlayerOptions): RoutinePlayer {
  const { element } = options;
  const routine = signal<Track | null>(null, { name: "loadedRoutine" });
  const settings = () => routineSettings(routine.peek() ?? {});
  let pendingStart: number | null = null;
  const watch = createRoutineWatch({
    clock: options.clock,
    bounds: () => routineBounds(routine.peek(), element.duration),
    position: () => element.currentTime,
    playing: () => !element.paused,
    setLevel: (level) => {
      options.level.value = level;
    },
    reachEnd(at) {
      options.reachEnd(at);
      options.level.value = 1;
    },
  });

  function seekTo(seconds: number): void {
    try {
      element.currentTime = seconds;
    } catch {
      // Not seekable before its metadata: the start point waits for it.
    }
  }

  function applyTempo(): void {
    const rate = playbackRateOf(settings().tempoPercent);
    element.preservesPitch = true;
    // A new source sets the rate back to the default one.
    element.defaultPlaybackRate = rate;
    element.playbackRate = rate;
  }

  function toStartPoint(): void {
    const start = settings().startSeconds;
    pendingStart = start > 0 ? start : null;
    if (start > 0 || element.currentTime !== 0) seekTo(start);
  }

  return {
    routine,
    gainOffsetDb: computed(() => routineSettings(routine.value ?? {}).gainOffsetDb),
    loaded(track) {
      routine.value = track;
      applyTempo();
      toStartPoint();
      watch.check();
    },
    edited(track) {
      routine.value = track;
      applyTempo();
      watch.check();
    },
    applyTempo,
    toStartPoint,
    rewindIfOver() {
      const bounds = routineBounds(routine.peek(), element.duration);
      const over =
        element.ended === true ||
        (bounds.cut &&
          bounds.end !== null &&
          element.currentTime >= bounds.end - END_SLACK_SECONDS);
      if (over) toStartPoint();
    },
    dropPendingStart() {
      pendingStart = null;
    },
    metadataKnown() {
      // WebKit may report a position set before the metadata without having moved there.
      const start = pendingStart;
      pendingStart = null;
      if (start !== null) seekTo(start);
      watch.check();
    },
    check: watch.check,
    fadeOutSeconds: () => settings().fadeOutSeconds,
    stop: watch.stop,
  };
}
