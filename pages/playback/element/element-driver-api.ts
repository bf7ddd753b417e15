// What the element driver is asked and what it reports: its options, the media state the screens
// read, and its operations.
import type { ReadonlySignal } from "@preact/signals-core";
import type { Track } from "../../library/track";
import type { Booster } from "./booster";
import type { Clock } from "../clock";
import type { PlaybackElement } from "./playback-element";
import type { LoadReuse, MediaFact } from "../session/session-snapshot";

export interface ElementDriverOptions {
  element: PlaybackElement;
  clock: Clock;
  /** How long a wanted play's clock may stand still before the track is reloaded. */
  stallAfterMs?: number;
  /** A fresh object URL of a track's file, for the last try at a track that will not play. */
  makeUrl?: (file: File) => string;
  revokeUrl?: (url: string) => void;
  /** The music's level as the coach set it. */
  volume: ReadonlySignal<number>;
  muted: ReadonlySignal<boolean>;
  /** The loaded track's loudness levelling, dB. */
  levelGainDb: ReadonlySignal<number>;
  /** Gain above full scale after the element; null where there is none (the gain stops at 1). */
  createBooster?: (element: PlaybackElement) => Booster | null;
  /** What the element did, for the session. */
  report(fact: MediaFact): void;
  /** A play of `track` ran to its end after `seconds`: the length the track really has. */
  onPlayedToEnd?: (track: Track, seconds: number) => void;
}

/** What the element reports, as the screens read it. */
export interface MediaState {
  isPlaying: ReadonlySignal<boolean>;
  /** A start has waited a while for its sound (a large track still loading). */
  loading: ReadonlySignal<boolean>;
  seeking: ReadonlySignal<boolean>;
  position: ReadonlySignal<number>;
  duration: ReadonlySignal<number>;
  /** The routine's fade before its end point: 1 until it begins, 0 at the end point. */
  routineLevel: ReadonlySignal<number>;
  /** 1 when no fade of all sound runs. */
  fadeLevel: ReadonlySignal<number>;
  fading: ReadonlySignal<boolean>;
}

export interface ElementDriver {
  media: MediaState;
  /** How long a routine loaded and started takes to be heard, ms, as this machine's starts went. */
  startLeadMs(): number;
  /** The URL of the track the element holds. */
  heldUrl(): string | null;
  /** The track whose routine the element plays. */
  loadedRoutine: ReadonlySignal<Track | null>;
  routineFadeSeconds(): number;
  load(track: Track, reuse: LoadReuse): void;
  preload(track: Track): void;
  /** Asks for a play; resolves true when the element took it and no later request came. */
  play(track: Track, watch: boolean, failureText: string): Promise<boolean>;
  pause(): void;
  /** A start still waiting for its answer is no longer wanted. */
  forgetPlay(): void;
  seek(seconds: number, current: Track | null): void;
  toStartPoint(): void;
  unload(): void;
  fade(ms: number): void;
  fadeReset(): void;
  /** The loaded routine as saved again (an edit): its tempo and end at once. */
  edited(track: Track): void;
  dispose(): void;
}
