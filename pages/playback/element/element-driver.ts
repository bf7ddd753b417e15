// The page's one audio element behind one driver: its sources, the routine loaded on it, the
// preload of the next routine, the play watch and its recovery, fades and the gain chain. It does
// what it is asked and reports what the element did; it knows nothing of sessions.
import { batch, computed, signal } from "@preact/signals-core";
import { routineSettings } from "../../library/routine";
import type { Track } from "../../library/track";
import { createFader } from "./fade";
import { createGapReadiness } from "../countdown/gap-readiness";
import { createHeardLength } from "./heard-length";
import type { ElementDriver, ElementDriverOptions } from "./element-driver-api";
import { driveOutput } from "./output-chain";
import { createPlayWatch } from "./play-watch";
import { createRoutinePlayer } from "./routine-player";
import type { LoadReuse } from "../session/session-snapshot";
import { createSoundWait } from "./sound-wait";
import { createStartLead } from "./start-lead";

export type { ElementDriver, ElementDriverOptions, MediaState } from "./element-driver-api";

/** What the player reads of an element's event. */
interface ElementEvent {
  /** When the element reported it, on the clock's time base. */
  timeStamp?: number;
}

/** Longest wait between an event's report and its handler that is taken as on the same clock. */
const MAX_EVENT_WAIT_MS = 2000;

/** When `event` was reported, or `now` where its time cannot be on the clock's base. */
function reportedAt(event: ElementEvent | undefined, now: number): number {
  const at = event?.timeStamp;
  if (typeof at !== "number" || !Number.isFinite(at)) return now;
  return at <= now && now - at <= MAX_EVENT_WAIT_MS ? at : now;
}

/** A play asked for this soon after the load at zero belongs to it. */
const FRESH_LOAD_MS = 50;

const isAbort = (error: unknown) => error instanceof Error && error.name === "AbortError";

export function createElementDriver(options: ElementDriverOptions): ElementDriver {
  const { element, clock, report } = options;
  const makeUrl = options.makeUrl ?? ((file: File) => URL.createObjectURL(file));
  const revokeUrl = options.revokeUrl ?? ((url: string) => URL.revokeObjectURL(url));
  const isPlaying = signal(false, { name: "isPlaying" });
  const loading = signal(false, { name: "loading" });
  const seeking = signal(false, { name: "seeking" });
  const position = signal(0, { name: "playbackPosition" });
  const duration = signal(0, { name: "trackDuration" });
  const routineLevel = signal(1, { name: "routineLevel" });
  const fader = createFader(clock);
  const soundWait = createSoundWait(clock, loading);
  const heard = createHeardLength(clock);
  const startLead = createStartLead();
  // When the routine after a countdown was loaded during its gap, and again at zero.
  let preloadedAt: number | null = null;
  let gapStartAt: number | null = null;
  const settle = (playing: boolean) => {
    soundWait.settled();
    isPlaying.value = playing;
  };
  let loadedUrl: string | null = null;
  let playRequest = 0;
  // The last try's own URL of a track's file; released once another source loads.
  let spareUrl: string | null = null;
  // The next routine, loaded into the idle element while its gap runs so that it starts on time.
  // Until then the screens keep showing the play that ended.
  let preloaded: Track | null = null;

  const watch = createPlayWatch({
    clock,
    position: () => element.currentTime,
    seeking: () => seeking.value,
    stallAfterMs: options.stallAfterMs,
    retry: retryPlay,
    giveUp(track, reason) {
      console.error("Skipped a track that could not be played:", reason);
      report({ type: "gaveUp", track });
    },
  });
  const readiness = createGapReadiness({
    clock,
    reload(track, attempt) {
      console.error(`Loading the next routine again (try ${attempt + 1}):`, element.error);
      // A fresh URL of the file: the old one's failed load is not read again.
      setSource(track.url, track.file ? freshUrl(track.file, track.url) : track.url);
      routines.loaded(track);
      preloaded = track;
      readiness.loaded(track);
    },
    giveUp(_track, reason) {
      console.error("The next routine could not be loaded during its gap:", reason);
    },
  });
  const routines = createRoutinePlayer({
    element,
    clock,
    level: routineLevel,
    reachEnd(at) {
      settle(false);
      report({ type: "endPointReached", at });
    },
  });

  /** Loads the track at `url`, read through `source` (a spare URL of its file on a last try). */
  function setSource(url: string, source = url): void {
    preloaded = null;
    preloadedAt = null;
    gapStartAt = null;
    element.src = source;
    // The track's own URL, so a resume after a last try does not load it again from the start.
    loadedUrl = url;
    if (spareUrl !== null && spareUrl !== source) revokeUrl(spareUrl);
    spareUrl = source === url ? null : source;
  }

  /** A new object URL of `file`, or `fallback` when none can be made. */
  function freshUrl(file: File, fallback: string): string {
    try {
      return makeUrl(file);
    } catch {
      return fallback;
    }
  }

  /** Loads `track` at its start point, with its tempo. */
  function loadFresh(track: Track): void {
    readiness.stop();
    setSource(track.url);
    routines.loaded(track);
  }

  /** The element's length, or 0 while it is not known. */
  function knownDuration(): number {
    const length = element.duration;
    return Number.isFinite(length) && length > 0 ? length : 0;
  }

  /** Takes the preloaded routine as the one playing, if it is `track`; the screens catch up. */
  function takePreloaded(track: Track): boolean {
    if (preloaded !== track || loadedUrl !== track.url) return false;
    preloaded = null;
    readiness.stop();
    batch(() => {
      duration.value = knownDuration();
      position.value = element.currentTime;
    });
    return true;
  }

  /** A new source starts with no figures of its own: none of the old routine's stay on screen. */
  function clearFigures(): void {
    batch(() => {
      position.value = 0;
      duration.value = 0;
    });
  }

  function load(track: Track, reuse: LoadReuse): void {
    if (takePreloaded(track)) {
      // A routine made ready during its gap and left waiting is heard as late as it waited: the
      // sound server counts the wait as the stream's latency. Loaded again now (from the URL that
      // loaded), it sounds at once. One that never loaded has no stream, and recovers as it does.
      if (element.error === null) {
        setSource(track.url, spareUrl ?? track.url);
        gapStartAt = clock.now();
        routines.loaded(track);
      }
      return;
    }
    if (reuse === "held" && loadedUrl === track.url) routines.rewindIfOver();
    else {
      clearFigures();
      loadFresh(track);
    }
  }

  function pause(): void {
    startLead.interrupted();
    playRequest++;
    routines.dropPendingStart();
    watch.release();
    element.pause();
  }

  /**
   * Asks the element to play; only the latest request's answer counts. A watched play is kept
   * going until it ends, so a start that fails or a clock that stops is tried again; a retry
   * (`null`) keeps the watch it belongs to.
   */
  async function requestPlay(failureText: string | null, watched: Track | null | undefined) {
    const mine = ++playRequest;
    if (watched && gapStartAt !== null && clock.now() - gapStartAt < FRESH_LOAD_MS) {
      startLead.asked(gapStartAt, routineSettings(watched).startSeconds);
    }
    gapStartAt = null;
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
      isPlaying.value = false;
      if (!isAbort(error)) watch.failed(error);
      return false;
    }
    return mine === playRequest;
  }

  function retryPlay(track: Track, attempt: number, resumeAt: number): void {
    // The last try reads the file through a URL of its own, in case the old one went bad.
    const source = attempt >= 2 && track.file ? freshUrl(track.file, track.url) : track.url;
    setSource(track.url, source);
    routines.applyTempo();
    if (resumeAt > 0) element.currentTime = resumeAt;
    void requestPlay(null, null);
  }

  // What the element reports. A pause the driver did not ask for (the device went away, a
  // decoding error) shows as paused like any other.
  const listeners: Record<string, (event?: ElementEvent) => void> = {
    play: () => {
      soundWait.asked();
      isPlaying.value = true;
      report({ type: "playing" });
      routines.check();
    },
    playing: () => {
      settle(true);
      report({ type: "playing" });
      routines.check();
    },
    pause: () => {
      settle(false);
      report({ type: "paused" });
      routines.check();
    },
    // A new source stops the old one without a pause event.
    emptied: () => settle(false),
    error: () => {
      settle(false);
      if (readiness.failed(element.error)) return;
      watch.failed(element.error ?? new Error("the audio could not be decoded"));
    },
    seeking: () => {
      seeking.value = true;
    },
    seeked: () => {
      heard.restart(element.currentTime);
      batch(() => {
        seeking.value = false;
        if (!preloaded) position.value = element.currentTime;
      });
      if (!preloaded) routines.check();
    },
    timeupdate: () => {
      heard.moved(element.currentTime);
      if (!element.paused)
        startLead.moved(clock.now(), element.currentTime, element.playbackRate ?? 1);
      if (preloaded) return;
      position.value = element.currentTime;
      routines.check();
    },
    loadstart: () => {
      heard.restart(0);
      // The gap's load is timed from when the element began it: it is asked for beside the
      // ended play's teardown, which the load at zero does not wait behind.
      if (preloaded && preloadedAt !== null) preloadedAt = clock.now();
    },
    loadedmetadata: () => {
      if (preloaded && preloadedAt !== null) {
        startLead.loaded(clock.now() - preloadedAt);
        preloadedAt = null;
      }
      if (!preloaded) duration.value = knownDuration();
      routines.metadataKnown();
    },
    ended: (event) => {
      // The gap counts from the end itself, as the element reported it, not from when this
      // handler got its turn: a page kept busy must not push every countdown back.
      const at = reportedAt(event, clock.now());
      settle(false);
      watch.release();
      startLead.interrupted();
      const track = routines.routine.peek();
      if (track) options.onPlayedToEnd?.(track, heard.lengthAtEnd(element.currentTime));
      report({ type: "ended", at });
    },
  };
  for (const [type, listener] of Object.entries(listeners)) {
    element.addEventListener(type, listener);
  }

  const stopOutput = driveOutput({
    element,
    options,
    gainOffsetDb: routines.gainOffsetDb,
    level: computed(() => fader.level.value * routineLevel.value),
    isPlaying,
  });

  return {
    media: {
      isPlaying,
      loading,
      seeking,
      position,
      duration,
      routineLevel,
      fadeLevel: fader.level,
      fading: fader.running,
    },
    startLeadMs: startLead.leadMs,
    heldUrl: () => loadedUrl,
    loadedRoutine: routines.routine,
    routineFadeSeconds: routines.fadeOutSeconds,
    load,
    preload(track) {
      if (loadedUrl === track.url) return;
      loadFresh(track);
      preloaded = track;
      preloadedAt = clock.now();
      readiness.loaded(track);
    },
    play: (track, watched, failureText) => requestPlay(failureText, watched ? track : undefined),
    pause,
    forgetPlay() {
      playRequest++;
    },
    seek(seconds, current) {
      startLead.interrupted();
      // Back to the ended play in the element, before anything acts on it.
      if (preloaded !== null) {
        if (current?.url) loadFresh(current);
        else preloaded = null;
      }
      element.currentTime = seconds;
      // Shown at once, before the element reports the new time.
      position.value = seconds;
    },
    toStartPoint: routines.toStartPoint,
    unload() {
      pause();
      element.currentTime = 0;
      element.removeAttribute("src");
      element.load();
      readiness.stop();
      loadedUrl = null;
      preloaded = null;
      clearFigures();
    },
    fade: (ms) => fader.run(ms, () => report({ type: "fadeDone" })),
    fadeReset: fader.reset,
    edited: routines.edited,
    dispose() {
      // The element outlives the page's player; it must not play on behind another page.
      pause();
      fader.reset();
      readiness.stop();
      routines.stop();
      soundWait.dispose();
      stopOutput();
      for (const [type, listener] of Object.entries(listeners)) {
        element.removeEventListener(type, listener);
      }
    },
  };
}
