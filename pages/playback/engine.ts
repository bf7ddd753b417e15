// The playback engine: the page's one audio element and the session it plays over the active
// tracks of the queue, with a gap countdown and beeps between plays, back-to-back pairs and rounds.
import { batch, effect } from "@preact/signals-core";
import {
  currentIndex,
  currentTrack,
  hiddenTrackIds,
  playedTrackIds,
  queue,
} from "../library/collections";
import type { Track } from "../library/track";
import { defaultAudioContext, type BeepAudioContext } from "./beeps";
import { systemClock, type Clock } from "./clock";
import { createEngineState, type EngineState, type PendingStep } from "./engine-state";
import { createGapCountdown } from "./gap-countdown";
import {
  firstActiveIndex,
  indexOfTrack,
  nextActiveIndex,
  previousActiveIndex,
} from "./queue-positions";
import { isTextEntry, type KeyDownLike } from "./space-key";

/** The parts of the page's audio element the engine uses. */
export interface PlaybackElement {
  src: string;
  currentTime: number;
  readonly duration: number;
  volume: number;
  play(): Promise<void>;
  pause(): void;
  load(): void;
  removeAttribute(name: string): void;
  addEventListener(type: string, listener: () => void): void;
  removeEventListener(type: string, listener: () => void): void;
}

export interface PlaybackEngineOptions {
  element: PlaybackElement;
  clock?: Clock;
  createAudioContext?: () => BeepAudioContext | null;
  /** Raises "Pause Session?" when a start is pressed while music plays. */
  onPauseSessionRequest?: () => void;
}

export interface PlaybackEngine {
  state: EngineState;
  startOrResume(): Promise<void>;
  pausePlayback(): void;
  playFromList(track: Track): Promise<void>;
  playOutsideQueue(track: Track): Promise<void>;
  nextTrack(): void;
  previousTrack(): void;
  toggleByKey(event: KeyDownLike): void;
  seekTo(seconds: number): void;
  setVolume(percent: number): void;
  toggleMute(): void;
  setMuted(muted: boolean): void;
  cancelCountdown(): void;
  handleTrackEnd(): void;
  /** Pauses the element, rewinds it and empties its source (the queue reset). */
  unloadElement(): void;
  /** Back to no session: not active, nothing finished, round 1, no pending second play. */
  resetSession(): void;
  dispose(): void;
}

export function createPlaybackEngine(options: PlaybackEngineOptions): PlaybackEngine {
  const { element } = options;
  const clock = options.clock ?? systemClock;
  const state = createEngineState();
  const gap = createGapCountdown({
    state,
    clock,
    createAudioContext: options.createAudioContext ?? defaultAudioContext,
    onGapStart() {
      playRequest++;
      state.isPlaying.value = false;
    },
    runStep: (step) => runStep(step),
  });
  const requestPauseSession = options.onPauseSessionRequest ?? (() => {});

  let loadedUrl: string | null = null;
  let playRequest = 0;

  function load(url: string): void {
    element.src = url;
    loadedUrl = url;
  }

  function loadUnlessHeld(url: string): void {
    if (loadedUrl !== url) load(url);
  }

  function pauseElement(): void {
    playRequest++;
    element.pause();
    state.isPlaying.value = false;
  }

  /** Asks the element to play; only the latest request's answer counts, so none leaves a stale flag. */
  async function requestPlay(failureText: string | null): Promise<boolean> {
    const mine = ++playRequest;
    try {
      await element.play();
    } catch (error) {
      if (mine !== playRequest) return false;
      if (failureText) console.error(failureText, error);
      state.isPlaying.value = false;
      return false;
    }
    if (mine !== playRequest) return false;
    state.isPlaying.value = true;
    return true;
  }

  /** Makes `track` current, at its live place in the queue when it stands there. */
  function makeCurrent(track: Track, fallbackIndex: number | null): void {
    const live = indexOfTrack(queue.value, track.id);
    const index = live >= 0 ? live : fallbackIndex;
    if (index !== null) currentIndex.value = index;
    currentTrack.value = track;
  }

  function runStep(step: PendingStep): void {
    const track = step.track;
    if (!track) return;
    if (step.kind === "replay") {
      // The pair's second play; reload only when the coach moved away during the gap.
      if (!track.url) return;
      if (loadedUrl !== track.url) {
        makeCurrent(track, null);
        load(track.url);
      }
    } else {
      makeCurrent(track, step.index);
      if (!track.url) return;
      load(track.url);
    }
    void requestPlay("Playback failed:");
  }

  function completeSession(): void {
    // A gap still running from an earlier play must not start music after the session is done.
    gap.cancel();
    playRequest++;
    const ids = new Set(queue.value.map((track) => track.id));
    batch(() => {
      playedTrackIds.value = ids;
      state.isPlaying.value = false;
      state.sessionActive.value = false;
      state.currentRound.value = 1;
      state.sessionComplete.value = true;
    });
  }

  function handleTrackEnd(): void {
    const list = queue.value;
    const hidden = hiddenTrackIds.value;
    const index = currentIndex.value;
    if (state.liveBackToBack.value && !state.secondPlayDone.value) {
      state.secondPlayDone.value = true;
      element.currentTime = 0;
      gap.start({ kind: "replay", track: currentTrack.value, index });
      return;
    }
    state.secondPlayDone.value = false;
    const first = firstActiveIndex(list, hidden);
    if (first === null) {
      // Nothing active to continue with and no session to complete (an emptied or hidden queue).
      pauseElement();
      return;
    }
    const next = nextActiveIndex(list, hidden, index);
    if (next !== null) {
      gap.start({ kind: "next", track: list[next]!, index: next });
      return;
    }
    if (state.currentRound.value < state.liveRepeats.value) {
      state.currentRound.value += 1;
      gap.start({ kind: "round", track: list[first]!, index: first });
      return;
    }
    completeSession();
  }

  function allFinished(): boolean {
    const list = queue.value;
    const played = playedTrackIds.value;
    return list.length > 0 && list.every((track) => played.has(track.id));
  }

  async function startOrResume(): Promise<void> {
    if (state.isPlaying.value) {
      requestPauseSession();
      return;
    }
    gap.prepareBeeps();
    const track = currentTrack.value;
    if (track?.url && !allFinished()) {
      loadUnlessHeld(track.url);
      if (await requestPlay("Playback failed:")) state.sessionActive.value = true;
      return;
    }
    const list = queue.value;
    const first = firstActiveIndex(list, hiddenTrackIds.value);
    if (first === null) return;
    const firstTrack = list[first]!;
    if (!firstTrack.url) return;
    batch(() => {
      state.currentRound.value = 1;
      state.secondPlayDone.value = false;
      playedTrackIds.value = new Set();
      state.sessionComplete.value = false;
    });
    gap.cancel();
    load(firstTrack.url);
    currentIndex.value = first;
    currentTrack.value = firstTrack;
    if (await requestPlay("Playback failed:")) state.sessionActive.value = true;
  }

  async function playTrack(track: Track, inQueue: boolean, failureText: string): Promise<void> {
    if (!track.url) return;
    // Current means current and loaded: a row press may already have moved currentIndex onto
    // the track, and a hide or a removal makes a track current without loading it.
    const loadedCurrent = currentTrack.value?.id === track.id && loadedUrl === track.url;
    if (loadedCurrent && state.isPlaying.value) {
      pauseElement();
      return;
    }
    if (!loadedCurrent) {
      load(track.url);
      if (inQueue) makeCurrent(track, null);
      else currentTrack.value = track;
    }
    await requestPlay(failureText);
  }

  function moveTo(index: number): void {
    const track = queue.value[index]!;
    currentIndex.value = index;
    currentTrack.value = track;
    if (track.url) load(track.url);
    pauseElement();
  }

  function nextTrack(): void {
    const list = queue.value;
    if (list.length === 0) return;
    const next = nextActiveIndex(list, hiddenTrackIds.value, currentIndex.value);
    if (next !== null) moveTo(next);
  }

  function previousTrack(): void {
    const list = queue.value;
    if (list.length === 0) return;
    const previous = previousActiveIndex(list, hiddenTrackIds.value, currentIndex.value);
    if (previous === null) element.currentTime = 0;
    else moveTo(previous);
  }

  function toggleByKey(event: KeyDownLike): void {
    if (event.code !== "Space" || isTextEntry(event.target)) return;
    event.preventDefault();
    // A held key would toggle on every repeat.
    if (event.repeat) return;
    const track = currentTrack.value;
    if (!track) return;
    if (state.isPlaying.value) {
      pauseElement();
      return;
    }
    if (!track.url) return;
    loadUnlessHeld(track.url);
    void requestPlay("Playback failed:");
    state.isPlaying.value = true;
  }

  function setVolume(percent: number): void {
    if (!Number.isFinite(percent)) return;
    state.liveVolume.value = Math.min(100, Math.max(0, Math.round(percent)));
  }

  const listeners: Record<string, () => void> = {
    timeupdate: () => {
      state.playbackPosition.value = element.currentTime;
    },
    loadedmetadata: () => {
      const duration = element.duration;
      state.trackDuration.value = Number.isFinite(duration) && duration > 0 ? duration : 0;
    },
    ended: handleTrackEnd,
  };
  for (const [type, listener] of Object.entries(listeners)) {
    element.addEventListener(type, listener);
  }
  const stopVolume = effect(() => {
    element.volume = state.muted.value ? 0 : state.liveVolume.value / 100;
  });

  return {
    state,
    startOrResume,
    pausePlayback: pauseElement,
    playFromList: (track) => playTrack(track, true, "Playback failed:"),
    playOutsideQueue: (track) => playTrack(track, false, "Track play failed:"),
    nextTrack,
    previousTrack,
    toggleByKey,
    seekTo(seconds) {
      if (Number.isFinite(seconds)) element.currentTime = Math.max(0, seconds);
    },
    setVolume,
    toggleMute() {
      state.muted.value = !state.muted.value;
    },
    setMuted(muted) {
      state.muted.value = muted;
    },
    cancelCountdown: gap.cancel,
    handleTrackEnd,
    unloadElement() {
      pauseElement();
      element.currentTime = 0;
      element.removeAttribute("src");
      element.load();
      loadedUrl = null;
    },
    resetSession() {
      batch(() => {
        state.sessionActive.value = false;
        playedTrackIds.value = new Set();
        state.currentRound.value = 1;
        state.secondPlayDone.value = false;
      });
    },
    dispose() {
      gap.cancel();
      stopVolume();
      for (const [type, listener] of Object.entries(listeners)) {
        element.removeEventListener(type, listener);
      }
    },
  };
}
