// The screens' adapter to the input port: each on-screen control names its intent, and the router
// decides whether it asks first. The screens show the router's questions.
import type { ReadonlySignal } from "@preact/signals-core";
import type { Track } from "../../library/track";
import type { InputRouter } from "./router";
import type { InputSource, Intent, SessionDialog } from "./intents";
import type { PlaybackEngine } from "../engine";

export type { SessionDialog } from "./intents";
export { createSessionDialogs, SKIP_DELAY_MS, type SessionDialogs } from "./router";

export interface SessionControlsOptions {
  engine: Pick<PlaybackEngine, "send">;
  router: InputRouter;
}

export interface SessionControls {
  dialogs: { readonly [K in SessionDialog]: ReadonlySignal<boolean> };
  /** The routine "Play Another Routine?" is about. */
  otherRoutine: ReadonlySignal<Track | null>;
  /** The wide session button: starts or resumes, and while music plays asks "Pause Session?". */
  startOrPause(): Promise<void>;
  /** `startOrPause` from an on-screen tap: the echo of a double tap is ignored. */
  tapStartOrPause(): Promise<void>;
  /** An on-screen tap, guarded by a question while music plays; a double tap's echo is ignored. */
  guardedStartOrPause(): Promise<void>;
  guardedPrevious(): void;
  guardedNext(): void;
  /** A press on a queue row: another routine than the playing one asks first. */
  playRoutine(track: Track, inQueue: boolean): void;
  /** The dialog's left button: only closes it. */
  dismiss(dialog: SessionDialog): void;
  /** The dialog's right button. */
  confirm(dialog: SessionDialog): void;
  /** After completion: no finished marks, paused at the first active track. */
  startNewSession(): void;
}

export function createSessionControls(options: SessionControlsOptions): SessionControls {
  const { engine, router } = options;
  const press = (source: InputSource, intent: Intent) => {
    router.route(source, intent);
    return router.settled();
  };
  return {
    dialogs: router.dialogs,
    otherRoutine: router.otherRoutine,
    // A start that follows a press already made (the complete panel's): no double tap to ignore.
    startOrPause: () => press("media", { kind: "startOrPause" }),
    tapStartOrPause: () => press("sessionButton", { kind: "startOrPause" }),
    guardedStartOrPause: () => press("screen", { kind: "startOrPause" }),
    guardedPrevious: () => void router.route("screen", { kind: "previous" }),
    guardedNext: () => void router.route("screen", { kind: "next" }),
    playRoutine: (track, inQueue) =>
      void router.route("screen", { kind: "playRoutine", track, inQueue }),
    dismiss: (dialog) => router.dismiss(dialog),
    confirm: (dialog) => router.confirm(dialog),
    startNewSession: () => void engine.send({ type: "newSession" }),
  };
}
