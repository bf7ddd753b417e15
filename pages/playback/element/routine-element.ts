// The one element the element driver plays: the page's audio element for routines with music,
// the timer's clock for routines without. Which one answers follows the source the driver sets;
// only the one in charge is heard from, so the driver and the session never tell them apart.
import { timerOfUrl } from "../../library/timer-fields";
import type { PlaybackElement } from "./playback-element";

type Listener = (event: { timeStamp?: number }) => void;

export function createRoutineElement(
  audio: PlaybackElement,
  timer: PlaybackElement,
): PlaybackElement {
  let active: PlaybackElement = audio;
  const forwarded = new Map<string, Map<Listener, { audio: Listener; timer: Listener }>>();
  const pairsOf = (type: string) => {
    if (!forwarded.has(type)) forwarded.set(type, new Map());
    return forwarded.get(type)!;
  };

  /** Puts `next` in charge; the other goes quiet and lets go of its source. */
  function take(next: PlaybackElement): void {
    if (next === active) return;
    const previous = active;
    active = next;
    previous.pause();
    if (previous === timer) timer.removeAttribute("src");
  }

  return {
    get src() {
      return active.src;
    },
    set src(value: string) {
      take(timerOfUrl(value) ? timer : audio);
      active.src = value;
    },
    get currentTime() {
      return active.currentTime;
    },
    set currentTime(value: number) {
      active.currentTime = value;
    },
    get duration() {
      return active.duration;
    },
    get paused() {
      return active.paused;
    },
    get error() {
      return active.error;
    },
    get ended() {
      return active.ended;
    },
    // The music's level and tempo belong to the audio element; a timer's tones keep their own.
    get volume() {
      return audio.volume;
    },
    set volume(value: number) {
      audio.volume = value;
    },
    get playbackRate() {
      return active.playbackRate;
    },
    set playbackRate(value: number | undefined) {
      if (active === audio) audio.playbackRate = value;
    },
    get defaultPlaybackRate() {
      return active.defaultPlaybackRate;
    },
    set defaultPlaybackRate(value: number | undefined) {
      if (active === audio) audio.defaultPlaybackRate = value;
    },
    get preservesPitch() {
      return audio.preservesPitch;
    },
    set preservesPitch(value: boolean | undefined) {
      audio.preservesPitch = value;
    },
    play: () => active.play(),
    pause: () => active.pause(),
    load: () => active.load(),
    removeAttribute(name) {
      audio.removeAttribute(name);
      timer.removeAttribute(name);
    },
    addEventListener(type, listener) {
      const pair = {
        audio: (event: { timeStamp?: number }) => active === audio && listener(event),
        timer: (event: { timeStamp?: number }) => active === timer && listener(event),
      };
      pairsOf(type).set(listener, pair);
      audio.addEventListener(type, pair.audio);
      timer.addEventListener(type, pair.timer);
    },
    removeEventListener(type, listener) {
      const pair = pairsOf(type).get(listener);
      if (!pair) return;
      audio.removeEventListener(type, pair.audio);
      timer.removeEventListener(type, pair.timer);
      pairsOf(type).delete(listener);
    },
  };
}
