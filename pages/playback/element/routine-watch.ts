// Where a routine's music stops: at its end point, after fading over its fade length. The level is
// derived from the element's position, so a late timer never makes the fade longer; a timer wakes
// the watch at the fade's start and then often enough to follow it smoothly.
import { routineSettings, playbackRateOf, type RoutineFields } from "../../library/routine";
import type { Clock } from "../clock";
import { FADE_TICK_MS, fadeOutLevel } from "./fade";

/** A position this close to the end point counts as there (the element reports in steps). */
export const END_SLACK_SECONDS = 0.02;
/** Music that moved this much further than the time since the last look jumped there (a seek). */
const JUMP_SLACK_MS = 250;

export interface RoutineBounds {
  start: number;
  /** Where the music stops, in the file's seconds; null while unknown. */
  end: number | null;
  /** The end is an end point before the file's own end: the player stops the music there. */
  cut: boolean;
  /** Fade length in seconds heard. */
  fade: number;
  rate: number;
}

export function routineBounds(track: RoutineFields | null, mediaSeconds: number): RoutineBounds {
  const settings = routineSettings(track ?? {});
  const media = Number.isFinite(mediaSeconds) && mediaSeconds > 0 ? mediaSeconds : null;
  const point = settings.endSeconds;
  const cut = point !== null && (media === null || point < media - END_SLACK_SECONDS);
  return {
    start: settings.startSeconds,
    end: cut ? point : media,
    cut,
    fade: settings.fadeOutSeconds,
    rate: playbackRateOf(settings.tempoPercent),
  };
}

/** The music's level at `position` of a routine: falling to 0 over its fade before its end. */
export function endFadeLevel(bounds: RoutineBounds, position: number): number {
  if (bounds.end === null || bounds.fade <= 0) return 1;
  return fadeOutLevel((bounds.end - position) / bounds.rate, bounds.fade);
}

/** The routine has reached its end point and must stop as if the track had ended. */
export function pastEndPoint(bounds: RoutineBounds, position: number): boolean {
  return bounds.cut && bounds.end !== null && position >= bounds.end - END_SLACK_SECONDS;
}

/** Where the music stood at a look, and when. */
export interface Look {
  at: number;
  position: number;
}

/**
 * How long ago the music played past the end point, for a look that came late: never before the
 * last look, and 0 when it jumped there (a seek past the end point ends the play now).
 */
export function msPlayedPastEndPoint(
  bounds: RoutineBounds,
  previous: Look | null,
  now: Look,
): number {
  if (bounds.end === null || previous === null) return 0;
  const sinceLook = now.at - previous.at;
  const played = ((now.position - previous.position) / bounds.rate) * 1000;
  if (played > sinceLook + JUMP_SLACK_MS) return 0;
  const past = ((now.position - bounds.end) / bounds.rate) * 1000;
  return Math.min(Math.max(0, past), sinceLook);
}

/** Milliseconds until the watch must look again while the music plays; null when never. */
export function nextLookMs(bounds: RoutineBounds, position: number): number | null {
  if (bounds.end === null) return null;
  const untilEnd = ((bounds.end - position) / bounds.rate) * 1000;
  const untilFade = untilEnd - bounds.fade * 1000;
  if (untilFade > 0) return bounds.cut || bounds.fade > 0 ? untilFade : null;
  if (bounds.fade <= 0 && !bounds.cut) return null;
  return Math.max(0, Math.min(FADE_TICK_MS, untilEnd));
}

export interface RoutineWatchOptions {
  clock: Clock;
  bounds(): RoutineBounds;
  position(): number;
  playing(): boolean;
  setLevel(level: number): void;
  /** The end point was reached at `at` on the clock: the play ends there. */
  reachEnd(at: number): void;
}

export interface RoutineWatch {
  /** Looks at the position now (an element event, a new source, an edit). */
  check(): void;
  stop(): void;
}

export function createRoutineWatch(options: RoutineWatchOptions): RoutineWatch {
  const { clock } = options;
  let timer: unknown = null;
  // The last look while the music played, to date an end point passed since.
  let lastLook: Look | null = null;

  function stop(): void {
    if (timer !== null) clock.clearTimeout(timer);
    timer = null;
  }

  function check(): void {
    stop();
    const bounds = options.bounds();
    const position = options.position();
    const look = { at: clock.now(), position };
    const previous = lastLook;
    lastLook = null;
    options.setLevel(endFadeLevel(bounds, position));
    if (!options.playing()) return;
    if (pastEndPoint(bounds, position)) {
      options.reachEnd(look.at - msPlayedPastEndPoint(bounds, previous, look));
      return;
    }
    lastLook = look;
    const wait = nextLookMs(bounds, position);
    if (wait !== null) timer = clock.setTimeout(check, wait);
  }

  return { check, stop };
}
