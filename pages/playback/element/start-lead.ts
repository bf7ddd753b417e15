// How long the start after a countdown takes to be heard: from the routine's load at zero to its
// first sound at the speaker, learned from the session's own starts on this machine. The
// element's position stands still until the sound server plays its first sample, so the sound's
// onset is where the position, counted back at the play's rate, leaves the start point. Before
// the first such start, the gap's own load of the routine stands in for it. The countdown asks
// for the next play that much before its end, so the routine sounds when the countdown ends.

/** Starts remembered; the lead is their median, so one slow start does not move it far. */
const KEPT_STARTS = 5;
/** Reports of one start looked at: each adds its handler's delay, the earliest is the truest. */
const REPORTS_PER_START = 4;
/** Positions read later than this after the start say too little about its onset. */
const WATCH_START_MS = 2000;
/** A lead above this is a start that waited on something else (a large file, a busy machine). */
export const MAX_START_LEAD_MS = 150;
/** From a loaded routine's play to its first sound, beyond its load (measured: 1 to 5 ms). */
export const SOUND_AFTER_LOAD_MS = 3;

export interface StartLead {
  /** The routine after a countdown, loaded during its gap, knew its length `ms` after its load. */
  loaded(ms: number): void;
  /** The routine after a countdown was loaded again at `at` and asked to play from `fromSeconds`. */
  asked(at: number, fromSeconds: number): void;
  /** The element reports `seconds` at `now`, playing at `rate`. */
  moved(now: number, seconds: number, rate: number): void;
  /** The start under watch is over (a pause, a seek, another load): it teaches nothing more. */
  interrupted(): void;
  /** Milliseconds a start takes to be heard; 0 until one was watched. */
  leadMs(): number;
}

export function createStartLead(): StartLead {
  const learned: number[] = [];
  let lastLoadMs: number | null = null;
  let watched: { at: number; from: number; onset: number | null; reports: number } | null = null;

  function settle(): void {
    if (watched?.onset != null) {
      learned.push(Math.min(MAX_START_LEAD_MS, watched.onset - watched.at));
      if (learned.length > KEPT_STARTS) learned.shift();
    }
    watched = null;
  }

  return {
    loaded(ms) {
      if (Number.isFinite(ms) && ms >= 0) lastLoadMs = Math.min(MAX_START_LEAD_MS, ms);
    },
    asked(at, fromSeconds) {
      settle();
      watched = { at, from: fromSeconds, onset: null, reports: 0 };
    },
    moved(now, seconds, rate) {
      const start = watched;
      if (!start) return;
      if (now - start.at > WATCH_START_MS) {
        settle();
        return;
      }
      const played = seconds - start.from;
      // Still at the start point: nothing heard yet. Before it: not this start's position.
      if (!(played > 0) || !(rate > 0)) return;
      const onset = Math.max(start.at, now - (played / rate) * 1000);
      start.onset = start.onset === null ? onset : Math.min(start.onset, onset);
      if (++start.reports >= REPORTS_PER_START) settle();
    },
    interrupted: settle,
    leadMs() {
      if (learned.length === 0) {
        return lastLoadMs === null
          ? 0
          : Math.min(MAX_START_LEAD_MS, lastLoadMs + SOUND_AFTER_LOAD_MS);
      }
      const sorted = [...learned].sort((a, b) => a - b);
      const middle = sorted.length >> 1;
      return sorted.length % 2 ? sorted[middle]! : (sorted[middle - 1]! + sorted[middle]!) / 2;
    },
  };
}
