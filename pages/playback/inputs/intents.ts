// One vocabulary for every input: the screens, the session keys and clickers, Space, the desktop's
// media keys and the phone remote each turn their own words into these intents, and one router
// decides what they do.
import type { Track } from "../../library/track";

export type Intent =
  /** The main button: pause while a routine plays, hold or resume a gap, else start. */
  | { kind: "startOrPause" }
  | { kind: "start" }
  | { kind: "pause" }
  /** Space: pause at once while music plays, else play the current routine. */
  | { kind: "toggle" }
  | { kind: "next" }
  | { kind: "previous" }
  /** A clicker's forward: start when nothing runs, the next routine otherwise. */
  | { kind: "advance" }
  | { kind: "playRoutine"; track: Track; inQueue: boolean }
  | { kind: "seek"; seconds: number }
  | { kind: "stopAll" }
  | { kind: "startNextNow" }
  | { kind: "holdCountdown" }
  | { kind: "resumeCountdown" };

/** Who speaks: how it asks first differs, what it asks for does not. */
export type InputSource =
  /** An on-screen control that asks "Pause Playback?" as the coach's setting wants. */
  | "screen"
  /** The wide session button and the desktop's play/pause: "Pause Session?" while a routine plays. */
  | "sessionButton"
  /** A clicker's or keyboard's session key: a second press first, then the screen's question. */
  | "keys"
  | "space"
  /** The desktop's media keys, and a start that follows a press already made: never an echo. */
  | "media"
  /** The phone asked its coach already. */
  | "remote";

export type SessionDialog =
  "pausePlayback" | "pauseSession" | "skipPrevious" | "skipNext" | "playOther";

/** What became of an input: carried out, a question or a second press awaited, or nothing. */
export type RouteAnswer = "done" | "asked" | "armed" | "ignored";
