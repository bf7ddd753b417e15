// A long session of the real engine in the real web view, left to run by itself: how many plays
// were refused, how often the clock stood still while music should play, and how far each next
// start landed from the end of the gap.
import { createLocalDatabase } from "../../pages/library/database";
import { createLibrary } from "../../pages/library/library";
import { createPlayerCore } from "../../pages/playback/player-core";
import { DEFAULT_SETTINGS } from "../../pages/playback/settings";
import { storedToneTracks } from "./stored-tones";

export interface SoakPlan {
  tracks: number;
  seconds: number;
  gap: number;
  rounds: number;
}

export interface SoakFigures {
  plannedPlays: number;
  /** Plays that ran to their end. */
  endedPlays: number;
  /** Starts the element refused (its own pauses and source changes not counted). */
  refusedStarts: number;
  errorEvents: number;
  stalledEvents: number;
  /** Times the clock stood still for 3 s or more while a play was wanted. */
  stalls: number;
  skippedTracks: number;
  complete: boolean;
  /** Next start − previous end − gap, in ms, per gap. */
  gapErrorsMs: number[];
  seconds: number;
}

/** Plays ended so far, for a runner that samples something once per round. */
export interface SoakProgress {
  endedPlays: number;
}

const STALL_MS = 3000;
const SAMPLE_MS = 250;

export async function soakBench(plan: SoakPlan): Promise<SoakFigures> {
  const element = new Audio();
  const figures: SoakFigures = {
    plannedPlays: plan.tracks * plan.rounds,
    endedPlays: 0,
    refusedStarts: 0,
    errorEvents: 0,
    stalledEvents: 0,
    stalls: 0,
    skippedTracks: 0,
    complete: false,
    gapErrorsMs: [],
    seconds: 0,
  };
  const play = element.play.bind(element);
  element.play = () => {
    const started = play();
    started.catch((error: unknown) => {
      if (!(error instanceof DOMException && error.name === "AbortError")) figures.refusedStarts++;
    });
    return started;
  };

  // The session starts at once, as the plan's timing assumes.
  const library = createLibrary({ database: createLocalDatabase() });
  const core = createPlayerCore({
    element,
    // Never started: nothing is stored.
    library,
    settings: { ...DEFAULT_SETTINGS, countdownSeconds: 0 },
  });
  const tracks = await storedToneTracks(plan, "Soak");
  library.queue.setQueue(tracks);
  core.settings.setGap(plan.gap);
  core.settings.setRepeats(plan.rounds);

  let endedAt: number | null = null;
  const progress: SoakProgress = { endedPlays: 0 };
  (window as unknown as { soakProgress: SoakProgress }).soakProgress = progress;
  // The gap counts from the end as the element reported it, as the player counts it.
  element.addEventListener("ended", (event) => {
    figures.endedPlays++;
    progress.endedPlays = figures.endedPlays;
    endedAt = event.timeStamp;
  });
  element.addEventListener("playing", (event) => {
    if (endedAt !== null && plan.gap > 0) {
      figures.gapErrorsMs.push(Math.round(event.timeStamp - endedAt - plan.gap * 1000));
    }
    endedAt = null;
  });
  element.addEventListener("error", () => figures.errorEvents++);
  element.addEventListener("stalled", () => figures.stalledEvents++);

  const state = core.engine.state;
  let lastTime = -1;
  let stillSince: number | null = null;
  let counted = false;
  const sampler = setInterval(() => {
    const wanted = state.sessionActive.value && !state.countdownActive.value;
    const now = performance.now();
    if (!wanted || element.currentTime !== lastTime || element.ended) {
      lastTime = element.currentTime;
      stillSince = now;
      counted = false;
      return;
    }
    if (!counted && stillSince !== null && now - stillSince >= STALL_MS) {
      figures.stalls++;
      counted = true;
    }
  }, SAMPLE_MS);
  // Each skip is counted, then its notice dismissed so the next one shows as a change.
  const stopSkips = state.skippedTrack.subscribe((track) => {
    if (!track) return;
    figures.skippedTracks++;
    queueMicrotask(() => void core.engine.send({ type: "dismissSkipped" }));
  });

  const began = performance.now();
  const plannedMs = (plan.seconds * figures.plannedPlays + plan.gap * figures.plannedPlays) * 1000;
  await core.controls.startOrPause();
  await new Promise<void>((resolve) => {
    const deadline = setTimeout(resolve, plannedMs * 1.5 + 30_000);
    const check = setInterval(() => {
      if (!state.sessionComplete.value) return;
      clearInterval(check);
      clearTimeout(deadline);
      resolve();
    }, SAMPLE_MS);
  });
  figures.complete = state.sessionComplete.value;
  figures.seconds = Math.round((performance.now() - began) / 1000);
  clearInterval(sampler);
  stopSkips();
  void core.engine.send({ type: "pause" });
  core.dispose();
  return figures;
}
