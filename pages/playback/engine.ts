// The playback engine: the page's one audio element and the session it plays over the active
// tracks of the queue, with a gap countdown and beeps between plays, back-to-back pairs and rounds.
// The engine only asks the element to play, pause or seek; whether music plays, and where, is
// what the element reports through its events.
import { batch, effect } from "@preact/signals-core";
import type { QueueStore } from "../library/queue-store";
import type { Track } from "../library/track";
import { defaultAudioContext, type BeepAudioContext } from "./beeps";
import { createElementBooster, existingBooster, type Booster } from "./booster";
import { outputGain } from "./levelling";
import { systemClock, type Clock } from "./clock";
import { createEngineState, type EngineState, type PendingStep } from "./engine-state";
import { createFader, PANIC_FADE_MS } from "./fade";
import { createGapCountdown } from "./gap-countdown";
import { firstActiveIndex, nextActiveIndex, previousActiveIndex } from "./queue-positions";
import { createHeardLength } from "./heard-length";
import { createPlayWatch } from "./play-watch";
import { createPressGuard, type PressGuard } from "./press-guard";
import { createRoutinePlayer } from "./routine-player";
import { nextAfterEnd, type ContinueStep, type EndStep } from "./session-steps";
import { createSoundWait } from "./sound-wait";
import { isTextEntry, type KeyDownLike } from "./space-key";

/** The parts of the page's audio element the engine uses. */
export interface PlaybackElement {
  src: string;
  currentTime: number;
  readonly duration: number;
  readonly paused: boolean;
  readonly error?: unknown;
  volume: number;
  readonly ended?: boolean;
  playbackRate?: number;
  defaultPlaybackRate?: number;
  /** Tempo changes keep the pitch. */
  preservesPitch?: boolean;
  play(): Promise<void>;
  pause(): void;
  load(): void;
  removeAttribute(name: string): void;
  addEventListener(type: string, listener: () => void): void;
  removeEventListener(type: string, listener: () => void): void;
}

export interface PlaybackEngineOptions {
  element: PlaybackElement;
  store: QueueStore;
  clock?: Clock;
  createAudioContext?: () => BeepAudioContext | null;
  /** How long a wanted play's clock may stand still before the track is reloaded. */
  stallAfterMs?: number;
  /** A fresh object URL of a track's file, for the last try at a track that will not play. */
  makeUrl?: (file: File) => string;
  revokeUrl?: (url: string) => void;
  /** A play ran to its end after `seconds`: the length the track really has. */
  onPlayedToEnd?: (track: Track, seconds: number) => void;
  /** The coach's choices the session follows, read at the moment they matter. */
  sessionChoices?: () => SessionChoices;
  /** Gain above full scale after the element; null where there is none (the gain stops at 1). */
  createBooster?: (element: PlaybackElement) => Booster | null;
  /** Ignores the echo of a double tap; shared with the on-screen start buttons. */
  pressGuard?: PressGuard;
}

export interface SessionChoices {
  /** After a play, the next one starts by itself; otherwise it waits, ready, for the coach. */
  autoplayNext: boolean;
  /** Seconds of countdown before a session's first play and before each round's first play. */
  countdownSeconds: number;
}

const NO_CHOICES: SessionChoices = { autoplayNext: true, countdownSeconds: 0 };

export interface PlaybackEngine {
  state: EngineState;
  /** Starts or resumes the session; does nothing while music plays. */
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
  /** The play ended (at `endedAt` on the engine's clock, if known): the session moves on. */
  handleTrackEnd(endedAt?: number): void;
  dismissSkipNotice(): void;
  /** Pauses the element, rewinds it and empties its source (the queue reset). */
  unloadElement(): void;
  /** Silence now: the music pauses and a running gap is dropped (leaving the player). */
  stopAll(): void;
  /** The way out: all sound fades out over a second, then the session pauses. */
  panicStop(): void;
  /** Runs `then` after the playing routine's own fade-out (at once without one). */
  fadeOutThen(then: () => void): void;
  /** Plays `track` as edited (not yet saved) from its start point, outside any session. */
  previewRoutine(track: Track): Promise<void>;
  /** Back to the current track as saved, after a preview. */
  endPreview(): void;
  pressGuard: PressGuard;
  /** Back to no session: not active, not complete, nothing finished, round 1, no second play. */
  resetSession(): void;
  dispose(): void;
}

const isAbort = (error: unknown) => error instanceof Error && error.name === "AbortError";

export function createPlaybackEngine(options: PlaybackEngineOptions): PlaybackEngine {
  const { element, store } = options;
  const clock = options.clock ?? systemClock;
  const state = createEngineState(store.currentTrack);
  const gap = createGapCountdown({
    state,
    clock,
    createAudioContext: options.createAudioContext ?? defaultAudioContext,
    onGapStart() {
      // A start still waiting for its answer belongs to the play that just ended.
      playRequest++;
    },
    runStep: (step) => runStep(step),
  });

  const makeUrl = options.makeUrl ?? ((file: File) => URL.createObjectURL(file));
  const revokeUrl = options.revokeUrl ?? ((url: string) => URL.revokeObjectURL(url));
  const watch = createPlayWatch({
    clock,
    position: () => element.currentTime,
    seeking: () => state.seeking.value,
    stallAfterMs: options.stallAfterMs,
    retry: retryPlay,
    giveUp: skipUnplayable,
  });

  const heard = createHeardLength(clock);
  const choices = options.sessionChoices ?? (() => NO_CHOICES);
  let loadedUrl: string | null = null;
  // A round's first track waits for the coach: its countdown runs when the coach starts it.
  let leadInDue = false;
  let playRequest = 0;
  // The last try's own URL of a track's file; released once another source loads.
  let spareUrl: string | null = null;
  let previewing = false;
  // The next routine, loaded into the idle element while its gap runs so that it starts on time.
  // Until then the screens keep showing the play that ended.
  let preloaded: Track | null = null;
  // The request that starts a session, while its answer is awaited.
  let sessionStartRequest: number | null = null;
  const fader = createFader(clock);
  const pressGuard = options.pressGuard ?? createPressGuard(clock);
  const routines = createRoutinePlayer({
    element,
    clock,
    level: state.routineLevel,
    reachEnd: endAtEndPoint,
  });

  /** Loads `track` at its start point, with its tempo. */
  function loadTrack(track: Track, source?: string): void {
    load(track.url, source);
    routines.took(track);
  }

  function loadTrackUnlessHeld(track: Track): void {
    if (loadedUrl !== track.url) loadTrack(track);
    else routines.rewindIfOver();
  }

  /** The routine's end point: the play ends there, as if the file had. */
  function endAtEndPoint(): void {
    soundWait.settled();
    requestPause();
    state.isPlaying.value = false;
    handleTrackEnd();
  }

  /** Loads the track at `url`, read through `source` (a spare URL of its file on a last try). */
  function load(url: string, source = url): void {
    preloaded = null;
    element.src = source;
    // The track's own URL, so a resume after a last try does not load it again from the start.
    loadedUrl = url;
    if (spareUrl !== null && spareUrl !== source) revokeUrl(spareUrl);
    spareUrl = source === url ? null : source;
  }

  function requestPause(): void {
    playRequest++;
    routines.dropPendingStart();
    watch.release();
    element.pause();
  }

  /**
   * Asks the element to play; only the latest request's answer counts. A session's play is
   * watched until it ends, so a start that fails or a clock that stops is tried again; a retry
   * (`null`) keeps the watch it belongs to.
   */
  async function requestPlay(failureText: string | null, watched?: Track | null): Promise<boolean> {
    const mine = ++playRequest;
    // A new start brings the sound back from any fade under way.
    fader.reset();
    if (watched) watch.want(watched);
    else if (watched === undefined) watch.release();
    try {
      await element.play();
    } catch (error) {
      if (mine !== playRequest) return false;
      if (failureText) console.error(failureText, error);
      // A refused start is the element's answer too: nothing plays, whatever it said before.
      state.isPlaying.value = false;
      if (!isAbort(error)) watch.failed(error);
      return false;
    }
    return mine === playRequest;
  }

  function retryPlay(track: Track, attempt: number, resumeAt: number): void {
    // The last try reads the file through a URL of its own, in case the old one went bad.
    let source = track.url;
    if (attempt >= 2 && track.file) {
      try {
        source = makeUrl(track.file);
      } catch {
        source = track.url;
      }
    }
    load(track.url, source);
    routines.applyTempo();
    if (resumeAt > 0) element.currentTime = resumeAt;
    void requestPlay("Playback failed:", null);
  }

  /** Gives up on a track that would not play: the coach is told, and the session carries on. */
  function skipUnplayable(track: Track, reason: unknown): void {
    console.error("Skipped a track that could not be played:", reason);
    state.skippedTrack.value = track;
    requestPause();
    if (!state.sessionActive.value) return;
    // The pair's second play of a track that will not play is skipped with it.
    carryOut(nextAfterEnd({ ...endSnapshot(), secondPlayDone: true }));
  }

  /**
   * Loads the gap's next routine now; a replay is already in the element. The current track (a
   * countdown before a routine) loads as itself, shown at once.
   */
  function preloadDuringGap(step: PendingStep): void {
    const track = step.track;
    if (step.kind === "replay" || !track?.url || !state.countdownActive.value) return;
    if (track === store.currentTrack.value) {
      loadTrackUnlessHeld(track);
      return;
    }
    if (loadedUrl === track.url) return;
    loadTrack(track);
    preloaded = track;
  }

  /** The element's length, or 0 while it is not known. */
  function knownDuration(): number {
    const duration = element.duration;
    return Number.isFinite(duration) && duration > 0 ? duration : 0;
  }

  /** Takes the preloaded routine as the one playing, if it is `track`; the screens catch up. */
  function takePreloaded(track: Track): boolean {
    if (preloaded !== track || loadedUrl !== track.url) return false;
    preloaded = null;
    batch(() => {
      state.trackDuration.value = knownDuration();
      state.playbackPosition.value = element.currentTime;
    });
    return true;
  }

  /** Back to the ended play in the element, before anything acts on it. */
  function dropPreloaded(): void {
    if (preloaded === null) return;
    const current = store.currentTrack.value;
    if (current?.url) loadTrack(current);
    else preloaded = null;
  }

  function runStep(step: PendingStep): void {
    const track = step.track;
    if (!track) return;
    const held = takePreloaded(track);
    // The countdown ran out during the panic stop's fade: the next play waits for the coach.
    if (fader.running.value) {
      cue(step);
      return;
    }
    if (step.kind === "start") {
      // The coach may have moved on during the countdown; the track plays from where it stands.
      store.makeCurrent(track, step.index);
      if (!track.url) return;
      loadTrackUnlessHeld(track);
    } else if (step.kind === "replay") {
      // The pair's second play; reload only when the coach moved away during the gap.
      if (!track.url) return;
      if (loadedUrl !== track.url) {
        store.makeCurrent(track);
        loadTrack(track);
      }
    } else {
      store.makeCurrent(track, step.index);
      if (!track.url) return;
      if (!held) loadTrack(track);
    }
    void requestPlay("Playback failed:", track);
  }

  function completeSession(): void {
    // A gap still running from an earlier play must not start music after the session is done.
    gap.cancel();
    playRequest++;
    batch(() => {
      store.markAllPlayed();
      state.sessionActive.value = false;
      state.currentRound.value = 1;
      state.sessionComplete.value = true;
    });
  }

  function leadInSeconds(): number {
    const seconds = choices().countdownSeconds;
    return Number.isFinite(seconds) && seconds > 0 ? Math.floor(seconds) : 0;
  }

  /** Moves the session on to `step` and names the play that follows. */
  function moveOn(step: ContinueStep): PendingStep {
    if (step.kind === "replay") {
      state.secondPlayDone.value = true;
      routines.toStartPoint();
      return { kind: "replay", track: store.currentTrack.value, index: store.currentIndex.value };
    }
    state.secondPlayDone.value = false;
    if (step.kind === "round") state.currentRound.value += 1;
    return { kind: step.kind, track: store.queue.value[step.index]!, index: step.index };
  }

  /** The next play made ready without sound: current, loaded, paused, until the coach starts it. */
  function cue(step: PendingStep): void {
    gap.cancel();
    requestPause();
    const track = step.track;
    if (!track) return;
    if (step.kind !== "replay" || loadedUrl !== track.url) {
      store.makeCurrent(track, step.index);
      if (track.url) loadTrack(track);
    }
    leadInDue = step.kind === "round";
  }

  function carryOut(step: EndStep, endedAt?: number): void {
    switch (step.kind) {
      case "complete":
        state.secondPlayDone.value = false;
        completeSession();
        return;
      case "stop":
        state.secondPlayDone.value = false;
        requestPause();
        return;
      case "wait":
        cue(moveOn(step.step));
        return;
      default: {
        const pending = moveOn(step);
        // A round's first play gets at least the countdown before a routine.
        const seconds =
          step.kind === "round" ? Math.max(state.liveGapSeconds.value, leadInSeconds()) : undefined;
        gap.start(pending, seconds, endedAt);
        preloadDuringGap(pending);
      }
    }
  }

  /** The countdown before the coach's start; the session runs from its first second. */
  function beginLeadIn(track: Track, index: number): void {
    leadInDue = false;
    state.sessionActive.value = true;
    const step: PendingStep = { kind: "start", track, index };
    gap.start(step, leadInSeconds());
    preloadDuringGap(step);
  }

  const leadInWanted = () => (!state.sessionActive.value || leadInDue) && leadInSeconds() > 0;

  function endSnapshot() {
    return {
      queue: store.queue.value,
      hidden: store.hiddenTrackIds.value,
      currentIndex: store.currentIndex.value,
      backToBack: state.liveBackToBack.value,
      secondPlayDone: state.secondPlayDone.value,
      round: state.currentRound.value,
      rounds: state.liveRepeats.value,
      autoplay: choices().autoplayNext,
    };
  }

  function handleTrackEnd(endedAt?: number): void {
    watch.release();
    // A play outside a running session (a preview, a list press, Space) stops at its end.
    if (!state.sessionActive.value) return;
    carryOut(nextAfterEnd(endSnapshot()), endedAt);
  }

  function allFinished(): boolean {
    const list = store.queue.value;
    const played = store.playedTrackIds.value;
    return list.length > 0 && list.every((track) => played.has(track.id));
  }

  async function startOrResume(): Promise<void> {
    if (state.isPlaying.value) return;
    gap.prepareBeeps();
    // A press during the countdown before a routine starts it at once.
    const leading = state.pendingStep.value?.kind === "start";
    if (leading) gap.cancel();
    const track = store.currentTrack.value;
    if (track?.url && !allFinished()) {
      if (!leading && leadInWanted()) {
        beginLeadIn(track, store.currentIndex.value);
        return;
      }
      leadInDue = false;
      loadTrackUnlessHeld(track);
      await startSessionPlay(track);
      return;
    }
    const list = store.queue.value;
    const first = firstActiveIndex(list, store.hiddenTrackIds.value);
    if (first === null) return;
    const firstTrack = list[first]!;
    if (!firstTrack.url) return;
    batch(() => {
      state.currentRound.value = 1;
      state.secondPlayDone.value = false;
      store.clearPlayed();
      state.sessionComplete.value = false;
    });
    gap.cancel();
    loadTrack(firstTrack);
    store.moveTo(first);
    if (leadInWanted()) {
      beginLeadIn(firstTrack, first);
      return;
    }
    await startSessionPlay(firstTrack);
  }

  /**
   * The session runs once its start is accepted, or once the music is heard: a hidden window may
   * answer the start late, even after a short track has ended, and that end must move on.
   */
  async function startSessionPlay(track: Track): Promise<void> {
    // The number the request below takes; the element may report playing before it returns.
    const request = playRequest + 1;
    sessionStartRequest = request;
    const accepted = await requestPlay("Playback failed:", track);
    if (sessionStartRequest === request) sessionStartRequest = null;
    if (accepted) state.sessionActive.value = true;
  }

  async function playTrack(track: Track, inQueue: boolean, failureText: string): Promise<void> {
    if (!track.url) return;
    // Current means current and loaded: a row press may already have moved the position onto
    // the track, and a hide or a removal makes a track current without loading it.
    const loadedCurrent = store.currentTrack.value?.id === track.id && loadedUrl === track.url;
    if (loadedCurrent && state.isPlaying.value) {
      requestPause();
      return;
    }
    if (!loadedCurrent) {
      loadTrack(track);
      if (inQueue) store.makeCurrent(track);
      else store.preview(track);
    } else routines.rewindIfOver();
    await requestPlay(failureText, inQueue ? track : undefined);
  }

  function moveTo(index: number): void {
    store.moveTo(index);
    const track = store.queue.value[index]!;
    if (track.url) loadTrack(track);
    requestPause();
  }

  function nextTrack(): void {
    const list = store.queue.value;
    if (list.length === 0) return;
    const next = nextActiveIndex(list, store.hiddenTrackIds.value, store.currentIndex.value);
    if (next !== null) moveTo(next);
  }

  function previousTrack(): void {
    const list = store.queue.value;
    if (list.length === 0) return;
    const at = store.currentIndex.value;
    const previous = previousActiveIndex(list, store.hiddenTrackIds.value, at);
    if (previous === null) routines.toStartPoint();
    else moveTo(previous);
  }

  function toggleByKey(event: KeyDownLike): void {
    if (event.code !== "Space" || isTextEntry(event.target)) return;
    event.preventDefault();
    // A held key would toggle on every repeat.
    if (event.repeat) return;
    const track = store.currentTrack.value;
    if (!track) return;
    if (pressGuard.ignores()) return;
    if (state.isPlaying.value) {
      requestPause();
      return;
    }
    if (!track.url) return;
    pressGuard.started();
    loadTrackUnlessHeld(track);
    void requestPlay("Playback failed:", track);
  }

  function setVolume(percent: number): void {
    if (!Number.isFinite(percent)) return;
    state.liveVolume.value = Math.min(100, Math.max(0, Math.round(percent)));
  }

  const soundWait = createSoundWait(clock, state.loading);
  const playing = (value: boolean) => () => {
    soundWait.settled();
    state.isPlaying.value = value;
  };
  // What the element reports. A pause the engine did not ask for (the device went away, a
  // decoding error) shows as paused like any other.
  const started = () => {
    // Music that starts by any way (Space, a row press) has passed the round's countdown.
    leadInDue = false;
    state.isPlaying.value = true;
  };
  const listeners: Record<string, () => void> = {
    play: () => {
      soundWait.asked();
      started();
      routines.check();
    },
    playing: () => {
      soundWait.settled();
      if (sessionStartRequest === playRequest) state.sessionActive.value = true;
      started();
      routines.check();
    },
    pause: () => {
      playing(false)();
      routines.check();
    },
    // A new source stops the old one without a pause event.
    emptied: playing(false),
    error: () => {
      soundWait.settled();
      state.isPlaying.value = false;
      watch.failed(element.error ?? new Error("the audio could not be decoded"));
    },
    seeking: () => {
      state.seeking.value = true;
    },
    seeked: () => {
      heard.restart(element.currentTime);
      if (preloaded) {
        state.seeking.value = false;
        return;
      }
      batch(() => {
        state.seeking.value = false;
        state.playbackPosition.value = element.currentTime;
      });
      routines.check();
    },
    timeupdate: () => {
      heard.moved(element.currentTime);
      if (preloaded) return;
      state.playbackPosition.value = element.currentTime;
      routines.check();
    },
    loadstart: () => heard.restart(0),
    loadedmetadata: () => {
      if (!preloaded) state.trackDuration.value = knownDuration();
      routines.metadataKnown();
    },
    ended: () => {
      // The gap counts from the end itself, not from when this handler is done with it.
      const endedAt = clock.now();
      soundWait.settled();
      state.isPlaying.value = false;
      const track = store.currentTrack.value;
      if (track) options.onPlayedToEnd?.(track, heard.atEnd(element.currentTime));
      handleTrackEnd(endedAt);
    },
  };
  for (const [type, listener] of Object.entries(listeners)) {
    element.addEventListener(type, listener);
  }
  const createBooster = options.createBooster ?? createElementBooster;
  let booster: Booster | null | undefined = existingBooster(element);
  const stopVolume = effect(() => {
    const out = outputGain(
      state.liveVolume.value,
      state.muted.value,
      state.levelGainDb.value + routines.gainOffsetDb.value,
      fader.level.value * state.routineLevel.value,
    );
    element.volume = out.elementVolume;
    if (out.boost > 1 && booster === undefined) {
      booster = createBooster(element);
      booster?.setRunning(state.isPlaying.peek());
    }
    booster?.setGain(out.boost);
  });
  // The beeps fade with the music when the coach stops everything.
  const stopBeepFade = effect(() => gap.setBeepLevel(fader.level.value));
  // An edit of the playing routine (saved from its sheet) takes effect at once.
  const stopRoutineEdits = effect(() => {
    const current = store.currentTrack.value;
    const loaded = routines.routine.peek();
    if (previewing || !current || !loaded || current === loaded || current.id !== loaded.id) return;
    routines.edited(current);
  });
  const stopBoosterRun = effect(() => {
    const playing = state.isPlaying.value;
    booster?.setRunning(playing);
  });

  /** Whatever sounds fades out over a second; then the music pauses and a gap waits. */
  function panicStop(): void {
    if (!state.isPlaying.value && !state.countdownActive.value) return;
    fader.run(PANIC_FADE_MS, () => {
      const pending = state.countdownActive.value ? state.pendingStep.value : null;
      if (pending) cue(pending);
      else requestPause();
      fader.reset();
    });
  }

  function fadeOutThen(then: () => void): void {
    const seconds = routines.fadeOutSeconds();
    if (!state.isPlaying.value || seconds <= 0 || state.countdownActive.value) {
      then();
      return;
    }
    fader.run(seconds * 1000, () => {
      then();
      fader.reset();
    });
  }

  async function previewRoutine(track: Track): Promise<void> {
    if (!track.url || (state.sessionActive.value && state.isPlaying.value)) return;
    if (state.countdownActive.value) return;
    if (store.queue.value.some((entry) => entry.id === track.id)) store.makeCurrent(track);
    else store.preview(track);
    previewing = true;
    loadTrack(track);
    await requestPlay("Track play failed:", undefined);
  }

  function endPreview(): void {
    if (!previewing) return;
    previewing = false;
    requestPause();
    const current = store.currentTrack.value;
    if (current && current.url) loadTrack(current);
  }

  return {
    state,
    startOrResume,
    pausePlayback: requestPause,
    playFromList: (track) => playTrack(track, true, "Playback failed:"),
    playOutsideQueue: (track) => playTrack(track, false, "Track play failed:"),
    nextTrack,
    previousTrack,
    toggleByKey,
    seekTo(seconds) {
      if (!Number.isFinite(seconds)) return;
      dropPreloaded();
      element.currentTime = Math.max(0, seconds);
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
    dismissSkipNotice() {
      state.skippedTrack.value = null;
    },
    unloadElement() {
      requestPause();
      element.currentTime = 0;
      element.removeAttribute("src");
      element.load();
      loadedUrl = null;
      preloaded = null;
    },
    resetSession() {
      leadInDue = false;
      batch(() => {
        state.sessionActive.value = false;
        state.sessionComplete.value = false;
        store.clearPlayed();
        state.currentRound.value = 1;
        state.secondPlayDone.value = false;
      });
    },
    stopAll() {
      gap.cancel();
      requestPause();
    },
    panicStop,
    fadeOutThen,
    previewRoutine,
    endPreview,
    pressGuard,
    dispose() {
      // The element outlives the page's player; it must not play on behind another page.
      gap.cancel();
      requestPause();
      fader.reset();
      routines.stop();
      stopBeepFade();
      stopRoutineEdits();
      soundWait.dispose();
      stopVolume();
      stopBoosterRun();
      booster?.setRunning(false);
      for (const [type, listener] of Object.entries(listeners)) {
        element.removeEventListener(type, listener);
      }
    },
  };
}
