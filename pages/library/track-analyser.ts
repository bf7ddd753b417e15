// Measures tracks in the background, a few at once (one per worker), each read in slices and let
// go when measured, so at most `concurrency` tracks' audio is being read at a time. Each result is
// kept by track id, so every copy of a track (queue, playlists, a pending step) finds it.
import { signal, type ReadonlySignal } from "@preact/signals-core";
import type { AudioAnalysis } from "./loudness";
import { analysisFields, isAnalysed, isFullyAnalysed, type AnalysisFields } from "./track-analysis";
import type { Track } from "./track";

export interface TrackAnalyserOptions {
  /** Measures the audio of a file that plays for about `seconds`. */
  measure(file: Blob, seconds: number): Promise<AudioAnalysis>;
  logError?: (text: string, error: unknown) => void;
  /** How many tracks are measured at once; 1 unless given. */
  concurrency?: number;
}

export interface TrackAnalyser {
  /** Results measured by this page, by track id. */
  readonly results: ReadonlySignal<ReadonlyMap<string, AudioAnalysis>>;
  /** Queues every listed track that is not measured yet. */
  request(tracks: readonly Track[]): void;
  /** The track's analysis: its own fields, else one measured since; null while unknown. */
  analysisOf(track: (AnalysisFields & { id: string }) | null | undefined): AudioAnalysis | null;
  /** Queues the listed tracks and resolves once each is measured or could not be. */
  measured(tracks: readonly Track[]): Promise<void>;
  /** Resolves once nothing is waiting (tests, benchmarks). */
  idle(): Promise<void>;
  stop(): void;
}

export function createTrackAnalyser(options: TrackAnalyserOptions): TrackAnalyser {
  const logError = options.logError ?? ((text, error) => console.error(text, error));
  const results = signal<ReadonlyMap<string, AudioAnalysis>>(new Map(), {
    name: "analysisResults",
  });
  const waiting = new Map<string, Track>();
  const failed = new Set<string>();
  const concurrency = Math.max(1, Math.floor(options.concurrency ?? 1));
  const lanes = new Set<Promise<void>>();
  const measuring = new Set<string>();
  let stopped = false;
  /** Called after each track's measuring ends, however it ended. */
  const afterEach = new Set<() => void>();

  async function measureOne(track: Track): Promise<void> {
    const analysis = await options.measure(track.file, track.durationSeconds);
    if (stopped) return;
    results.value = new Map(results.value).set(track.id, analysis);
  }

  // One lane takes the next waiting track whenever its last one is done, so a slow or failed
  // track holds up only its own lane.
  async function lane(): Promise<void> {
    for (;;) {
      const next = waiting.values().next();
      if (next.done || stopped) return;
      const track = next.value;
      waiting.delete(track.id);
      measuring.add(track.id);
      try {
        await measureOne(track);
      } catch (error) {
        // Not measured: it plays at unity gain with the plain bars, and is not tried again.
        failed.add(track.id);
        logError(`Could not measure the loudness of ${track.fileName}:`, error);
      } finally {
        measuring.delete(track.id);
        for (const call of [...afterEach]) call();
      }
    }
  }

  function startLanes(): void {
    // Counted before the loop: a lane takes its first track as it starts.
    const wanted = Math.min(concurrency, lanes.size + waiting.size);
    while (lanes.size < wanted) {
      const running: Promise<void> = lane().finally(() => lanes.delete(running));
      lanes.add(running);
    }
  }

  function analysisOf(
    track: (AnalysisFields & { id: string }) | null | undefined,
  ): AudioAnalysis | null {
    if (!track) return null;
    const measured = results.value.get(track.id);
    if (isFullyAnalysed(track) || (isAnalysed(track) && !measured)) {
      return analysisFields(track) as AudioAnalysis;
    }
    return measured ?? null;
  }

  function request(tracks: readonly Track[]): void {
    if (stopped) return;
    for (const track of tracks) {
      const known = results.value.has(track.id) || failed.has(track.id);
      // A track measured before the silence was measured is measured once more for it.
      if (isFullyAnalysed(track) || known || measuring.has(track.id)) continue;
      if (!waiting.has(track.id)) waiting.set(track.id, track);
    }
    startLanes();
  }

  return {
    results,
    analysisOf,
    request,
    measured(tracks) {
      request(tracks);
      const open = () =>
        !stopped && tracks.some((track) => waiting.has(track.id) || measuring.has(track.id));
      if (!open()) return Promise.resolve();
      return new Promise((done) => {
        const check = () => {
          if (open()) return;
          afterEach.delete(check);
          done();
        };
        afterEach.add(check);
      });
    },
    async idle() {
      while (lanes.size > 0) await Promise.all(lanes);
    },
    stop() {
      stopped = true;
      waiting.clear();
      for (const call of [...afterEach]) call();
    },
  };
}

/** The list with each measured track carrying its analysis; the same list when none changed. */
export function withAnalysis<T extends Track>(
  list: readonly T[],
  results: ReadonlyMap<string, AudioAnalysis>,
): readonly T[] {
  let changed = false;
  const next = list.map((track) => {
    const analysis = results.get(track.id);
    if (!analysis || isFullyAnalysed(track)) return track;
    changed = true;
    return { ...track, ...analysis };
  });
  return changed ? next : list;
}
