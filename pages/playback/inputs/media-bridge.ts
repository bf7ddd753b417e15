// The desktop's media controls and media keys. The page tells the window shell what plays (one
// report per change, through the bridge's "mediaControls"); the shell asks the page with the
// desktop's commands ("mediaCommand"), answered by an adapter to the input port: a pause during a
// session still asks first, as the screen's session button does.
import { effect } from "@preact/signals-core";
import { shellBridge } from "../../desktop/shell-bridge";
import type { Track } from "../../library/track";
import { nextActiveIndex } from "../session/queue-positions";
import type { Intent } from "./intents";
import type { PlayerCore } from "../player-core";

export type MediaStatus = "Playing" | "Paused" | "Stopped";

/** What the shell shows on the desktop. */
export interface MediaState {
  status: MediaStatus;
  title: string;
  /** Empty while no track is current. */
  trackId: string;
  lengthMs: number;
  positionMs: number;
  /** 0..1 */
  volume: number;
  canPlay: boolean;
  canPause: boolean;
  canNext: boolean;
  canPrevious: boolean;
}

export const MEDIA_COMMANDS = ["playpause", "play", "pause", "stop", "next", "previous"] as const;
export type MediaCommand = (typeof MEDIA_COMMANDS)[number];

export function isMediaCommand(value: unknown): value is MediaCommand {
  return (MEDIA_COMMANDS as readonly unknown[]).includes(value);
}

/** The player facts the desktop's view is made of. */
export interface MediaFacts {
  isPlaying: boolean;
  sessionActive: boolean;
  currentTrack: Pick<Track, "id" | "title" | "durationSeconds"> | null;
  /** What the audio element reports for the loaded track, in seconds (0 or NaN when unknown). */
  elementDuration: number;
  positionSeconds: number;
  volumePercent: number;
  muted: boolean;
  queue: readonly Pick<Track, "id">[];
  hiddenTrackIds: ReadonlySet<string>;
  currentIndex: number;
}

const finiteOr = (value: number, fallback: number) =>
  Number.isFinite(value) && value > 0 ? value : fallback;

export function mediaState(facts: MediaFacts): MediaState {
  const track = facts.currentTrack;
  const status: MediaStatus = facts.isPlaying
    ? "Playing"
    : track || facts.sessionActive
      ? "Paused"
      : "Stopped";
  // The session button's rule: something to start when a track is current or the queue holds one.
  const canPlay = track !== null || facts.queue.length > 0;
  const inQueue = track !== null && facts.queue[facts.currentIndex]?.id === track.id;
  const seconds = track ? finiteOr(track.durationSeconds, finiteOr(facts.elementDuration, 0)) : 0;
  return {
    status,
    title: track?.title ?? "",
    trackId: track?.id ?? "",
    lengthMs: Math.round(seconds * 1000),
    positionMs: track ? Math.round(finiteOr(facts.positionSeconds, 0) * 1000) : 0,
    volume: facts.muted ? 0 : Math.min(1, Math.max(0, facts.volumePercent / 100)),
    canPlay,
    canPause: canPlay,
    canNext:
      inQueue &&
      nextActiveIndex(facts.queue as Track[], facts.hiddenTrackIds, facts.currentIndex) !== null,
    // Previous always has an answer in the queue: the track before, or the first one from its start.
    canPrevious: inQueue,
  };
}

/** Same state for the desktop: the position moves all the time and alone is no news. */
export function sameMediaState(a: MediaState, b: MediaState): boolean {
  return (Object.keys(a) as (keyof MediaState)[]).every(
    (key) => key === "positionMs" || a[key] === b[key],
  );
}

/** The intent a desktop command stands for. */
export function commandIntent(command: MediaCommand): Intent {
  switch (command) {
    case "playpause":
      return { kind: "startOrPause" };
    case "play":
      return { kind: "start" };
    case "pause":
    case "stop":
      return { kind: "pause" };
    case "next":
      return { kind: "next" };
    case "previous":
      return { kind: "previous" };
  }
}

/** What the dispatcher answers the shell: "asked" when a confirmation waits for the coach. */
export type CommandAnswer = "asked" | "done" | "ignored";

type Post = (state: MediaState) => void;

/** The longest title the desktop shows, in characters; the shell clamps to the same. */
export const LONGEST_TITLE = 300;

/**
 * The report as the shell reads it. The bridge leaves a call longer than 16 Ki characters unread;
 * the title is cut between characters, so the report stays far below that whatever a track is
 * called.
 */
export function report(state: MediaState): MediaState {
  let title = "";
  let count = 0;
  // Character by character, stopping at the limit: a runaway title is never walked whole.
  for (const character of state.title) {
    if (count++ === LONGEST_TITLE) break;
    title += character;
  }
  return { ...state, title };
}

/** The way to the shell, when the page runs inside the player's window. */
export function shellPost(win: EventTarget): Post | null {
  const bridge = shellBridge(win);
  if (!bridge.listens) return null;
  // A report refused is followed by the next change's.
  return (state) => void bridge.call("mediaControls", report(state)).catch(() => {});
}

function factsOf(core: PlayerCore): MediaFacts {
  const s = core.engine.state;
  const store = core.queueStore;
  return {
    isPlaying: s.isPlaying.value,
    sessionActive: s.sessionActive.value,
    currentTrack: store.currentTrack.value,
    elementDuration: s.trackDuration.value,
    positionSeconds: s.playbackPosition.peek(),
    volumePercent: s.volume.value,
    muted: s.muted.value,
    queue: store.queue.value,
    hiddenTrackIds: store.hiddenTrackIds.value,
    currentIndex: store.currentIndex.value,
  };
}

/**
 * Reports the player's state through `post` whenever it changes, and answers the desktop's
 * commands. Returns the stop.
 */
export function startMediaBridge(
  core: PlayerCore,
  win: EventTarget,
  post: Post | null = shellPost(win),
) {
  let last: MediaState | null = null;
  const stopReporting = post
    ? effect(() => {
        const next = mediaState(factsOf(core));
        if (last && sameMediaState(last, next)) return;
        last = next;
        post(next);
      })
    : () => {};

  const dispatch = (command: unknown): CommandAnswer => {
    if (!isMediaCommand(command)) return "ignored";
    const answer = core.router.route("media", commandIntent(command));
    return answer === "armed" ? "asked" : answer;
  };
  const stopAnswering = shellBridge(win).answer("mediaCommand", dispatch);
  return () => {
    stopReporting();
    stopAnswering();
  };
}
