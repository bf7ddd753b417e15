// What the session is at one moment, what the machine is told, and what it asks to be done. Plain
// data: the machine turns (snapshot, event) into (snapshot, effects) and the engine carries the
// effects out.
import type { Track } from "../../library/track";
import type { DropSide } from "../../library/list-moves";

/** What runs when a countdown reaches zero; its target is fixed when the countdown begins. */
export type PendingStep =
  | { kind: "replay"; track: Track | null; index: number }
  | { kind: "next"; track: Track | null; index: number }
  | { kind: "round"; track: Track | null; index: number }
  /** The countdown before a routine that the coach started: then the track plays from where it stands. */
  | { kind: "start"; track: Track | null; index: number };

/**
 * Where the session stands in the queue: a position in the full queue (hidden routines counted)
 * and, over it, a routine from outside the queue (an uploaded track's preview, a routine removed
 * on its way) or nothing at all (the last visible routine was hidden).
 */
export interface SessionPlace {
  index: number;
  /** What is current instead of the queue's routine at `index`. */
  override: { track: Track | null } | null;
}

export const START_PLACE: SessionPlace = { index: 0, override: null };

/** Where a running session stands in its plan. */
export interface Progress {
  round: number;
  /** The current track's first play of a back-to-back pair is behind it. */
  secondPlay: boolean;
}

export type SessionState =
  /** No session: a play from a list or a key may still sound, outside any session. */
  | { kind: "idle" }
  /** The coach's start was asked for; the session runs once the element takes it. */
  | ({ kind: "starting" } & Progress)
  /** The countdown before the coach's start; the session runs from its first second. */
  | ({ kind: "leadIn"; pending: PendingStep } & Progress)
  | ({ kind: "playing" } & Progress)
  | ({ kind: "paused" } & Progress)
  /** The countdown between two plays, with the play that follows it; `held`: seconds left, stopped. */
  | ({ kind: "gap"; pending: PendingStep; held?: number } & Progress)
  /** The next play is ready and silent until the coach starts it (no autoplay, a panic stop). */
  | ({ kind: "cued"; leadInDue: boolean } & Progress)
  | { kind: "complete" }
  /** A routine's edit plays from its start point, outside the session, which waits behind it. */
  /** `cued`: the routine that was current before it, current again once the preview ends. */
  | { kind: "preview"; behind: SessionState; cued: { track: Track; index: number } | null };

/** What a confirmed pause or skip does once the routine's own fade-out has run. */
export type FadeAction = "pause" | "next" | "previous" | "panic";

export interface SessionSnapshot {
  session: SessionState;
  /** The track the session last gave up on and skipped, until the coach dismisses the notice. */
  skipped: Track | null;
  /** A fade of all sound runs and this follows when it is done. */
  afterFade: FadeAction | null;
  /** The routines marked finished: every one in the queue once the session has completed. */
  played: ReadonlySet<string>;
  /** The routines the coach hid from this session; the session passes over them. */
  hidden: ReadonlySet<string>;
  /** The current routine: its position in the queue, or a routine from outside it. */
  place: SessionPlace;
}

export const INITIAL_SNAPSHOT: SessionSnapshot = {
  session: { kind: "idle" },
  skipped: null,
  afterFade: null,
  played: new Set(),
  hidden: new Set(),
  place: START_PLACE,
};

/** The coach's choices the session follows, read at the moment they matter. */
export interface SessionSettings {
  gapSeconds: number;
  rounds: number;
  backToBack: boolean;
  /** After a play, the next one starts by itself; otherwise it waits, ready, for the coach. */
  autoplayNext: boolean;
  /** Seconds of countdown before a session's first play and before each round's first play. */
  countdownSeconds: number;
}

/**
 * The queue, the element and the settings as they stand when an event arrives, with the
 * session's own marks read from its snapshot.
 */
export interface SessionContext {
  queue: readonly Track[];
  hidden: ReadonlySet<string>;
  currentIndex: number;
  currentTrack: Track | null;
  settings: SessionSettings;
  /** The element reports music playing, or about to. */
  playing: boolean;
  /** The URL of the track the element holds. */
  heldUrl: string | null;
  /** A fade of all sound runs. */
  fading: boolean;
  /** The loaded routine's own fade-out, seconds. */
  routineFadeSeconds: number;
  /** Seconds the running countdown shows. */
  countdownLeft: number;
}

/** What the engine tells the machine; the rest of the context is the machine's own snapshot. */
export type SessionWorld = Omit<SessionContext, "hidden" | "currentIndex" | "currentTrack">;

export type QueueEdit =
  /** The queue editor's drop of the track at `from` on the row at `row`. */
  | { kind: "move"; from: number; row: number; side: DropSide }
  | { kind: "hide"; id: string }
  | { kind: "restoreHidden" }
  | { kind: "remove"; track: Track }
  /** The queue reset: nothing in it, no session. */
  | { kind: "clear" }
  /** New entries (a timer) after the last; the session and its position stay as they are. */
  | { kind: "append"; tracks: readonly Track[] }
  /** A playlist replaces the queue and any session ("Yes, Replace"). */
  | { kind: "replace"; name: string; tracks: readonly Track[] }
  /** A playlist loaded while nothing runs; a finished session is over. */
  | { kind: "load"; name: string; tracks: readonly Track[] }
  /** A cleared queue's "Undo": loaded again with its hidden marks and its position. */
  | {
      kind: "restore";
      name: string;
      tracks: readonly Track[];
      hidden: readonly string[];
      index: number;
    };

/** What the coach asks for, from a button, a key, the desktop or a remote. */
export type SessionCommand =
  | { type: "start" }
  /** `fade`: the routine's own fade-out runs first, as its end would. */
  | { type: "pause"; fade?: boolean }
  | { type: "next"; fade?: boolean }
  | { type: "previous"; fade?: boolean }
  /** Space: pause while music plays, else play the current track. */
  | { type: "toggle" }
  | { type: "seek"; seconds: number }
  /** A press on a track: the queue's own (`inQueue`) or one outside it. */
  | { type: "playTrack"; track: Track; inQueue: boolean }
  /** Silence now: the music pauses and a running countdown is dropped. */
  | { type: "stopAll" }
  /** The way out: all sound fades over a second, then the session pauses. */
  | { type: "panicStop" }
  | { type: "cancelCountdown" }
  /** The gap's countdown stands still where it is, until it is resumed. */
  | { type: "holdCountdown" }
  | { type: "resumeCountdown" }
  | { type: "preview"; track: Track }
  | { type: "endPreview" }
  | { type: "queueEdited"; edit: QueueEdit }
  /** After completion: no finished marks, at the first active track. */
  | { type: "newSession" }
  /** Back to no session: nothing finished, round 1, no second play. */
  | { type: "resetSession" }
  /** The completion panel is closed. */
  | { type: "dismissComplete" }
  | { type: "dismissSkipped" }
  /** A routine's record changed (its settings saved, its length measured). */
  | { type: "trackEdited"; track: Track };

/** What the element and the clocks report. */
export type MediaFact =
  | { type: "playing" }
  | { type: "paused" }
  /** The element took a session's start. */
  | { type: "startAccepted" }
  /** A play ran out (at `at` on the engine's clock, if known). */
  | { type: "ended"; at?: number }
  /** The routine's end point: the play ends there, as if the file had (at `at`, if known). */
  | { type: "endPointReached"; at?: number }
  /** The play watch gave up on a track that would not play. */
  | { type: "gaveUp"; track: Track }
  | { type: "countdownZero" }
  | { type: "fadeDone" };

export type SessionEvent = SessionCommand | MediaFact;

export type LoadReuse =
  /** Always a fresh load. */
  | "none"
  /** Kept when the element already holds it (a routine past its end starts again). */
  | "held"
  /** Kept when it was preloaded during the gap; otherwise a fresh load. */
  | "preloaded";

/** A move of the session's place, or of the queue with it; the machine folds them in order. */
export type StoreChange =
  | { kind: "moveTo"; index: number }
  | { kind: "reorder"; tracks: readonly Track[]; currentIndex: number }
  | { kind: "makeCurrent"; track: Track; fallbackIndex?: number }
  | { kind: "preview"; track: Track }
  | { kind: "clearCurrent" }
  | { kind: "remove"; index: number; nextIndex: number }
  | { kind: "setQueue"; tracks: readonly Track[]; name: string }
  | { kind: "clear" };

export type SessionEffect =
  /** The queue store takes this list (and this name, when there is one). */
  | { type: "queue"; tracks: readonly Track[]; name?: string }
  | { type: "load"; track: Track; reuse: LoadReuse }
  /** The gap's next routine goes into the idle element, so it starts on time. */
  | { type: "preload"; track: Track }
  /**
   * `watch`: a session's play, kept going by the play watch; `startsSession`: its acceptance
   * starts the session.
   */
  | { type: "play"; track: Track; watch: boolean; failureText: string; startsSession?: boolean }
  | { type: "pause" }
  /** `current` is reloaded first when the element holds a preloaded routine. */
  | { type: "seek"; seconds: number; current: Track | null }
  | { type: "toStartPoint" }
  /** Empties the element (the queue reset). */
  | { type: "unload" }
  | { type: "countdown"; seconds: number; startedAt?: number }
  | { type: "cancelCountdown" }
  /** Stops the countdown's clock and tones; its number stays shown. */
  | { type: "holdCountdown" }
  /** Readies the beeps' audio context during a press. */
  | { type: "prepareBeeps" }
  | { type: "fade"; ms: number }
  /** The fade is over: full level again. */
  | { type: "fadeReset" }
  | { type: "log"; text: string; detail?: unknown };
