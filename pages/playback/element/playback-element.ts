// The parts of the page's audio element the player uses; tests stand in for it.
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
  addEventListener(type: string, listener: (event: { timeStamp?: number }) => void): void;
  removeEventListener(type: string, listener: (event: { timeStamp?: number }) => void): void;
}
