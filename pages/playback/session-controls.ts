// The guarded session controls: a stray tap must not stop a routine, so pausing or skipping while
// music plays asks first. The four dialog flags live here; the screens show them.
import { signal, type ReadonlySignal, type Signal } from "@preact/signals-core";
import { systemClock, type Clock } from "./clock";
import type { PlaybackEngine, SessionCommand } from "./engine";
import type { PlayerSettings } from "./settings";

export type SessionDialog = "pausePlayback" | "pauseSession" | "skipPrevious" | "skipNext";

/** Open flags of "Pause Playback?", "Pause Session?", "Skip to Previous Track?", "Skip to Next Track?". */
export type SessionDialogs = Record<SessionDialog, Signal<boolean>>;

export function createSessionDialogs(): SessionDialogs {
  return {
    pausePlayback: signal(false, { name: "pausePlaybackDialogOpen" }),
    pauseSession: signal(false, { name: "pauseSessionDialogOpen" }),
    skipPrevious: signal(false, { name: "skipPreviousDialogOpen" }),
    skipNext: signal(false, { name: "skipNextDialogOpen" }),
  };
}

// A confirmed skip waits for the dialog to close first.
export const SKIP_DELAY_MS = 50;

export interface SessionControlsOptions {
  engine: Pick<PlaybackEngine, "send" | "state" | "pressGuard">;
  settings: ReadonlySignal<PlayerSettings>;
  dialogs: SessionDialogs;
  clock?: Clock;
}

export interface SessionControls {
  dialogs: { readonly [K in SessionDialog]: ReadonlySignal<boolean> };
  /** Starts or resumes; while music plays it asks "Pause Session?" instead. */
  startOrResume(): Promise<void>;
  /** `startOrResume` from an on-screen tap: the echo of a double tap is ignored. */
  tapStartOrResume(): Promise<void>;
  /** An on-screen tap, guarded by a question while music plays; a double tap's echo is ignored. */
  guardedStartOrPause(): Promise<void>;
  guardedPrevious(): void;
  guardedNext(): void;
  /** The dialog's left button: only closes it. */
  dismiss(dialog: SessionDialog): void;
  /** The dialog's right button. */
  confirm(dialog: SessionDialog): void;
  /** After completion: no finished marks, paused at the first active track. */
  startNewSession(): void;
}

export function createSessionControls(options: SessionControlsOptions): SessionControls {
  const { engine, settings, dialogs } = options;
  const clock = options.clock ?? systemClock;
  const { isPlaying, countdownActive } = engine.state;
  const send = (command: SessionCommand) => void engine.send(command);

  const playingOutsideGap = () => isPlaying.value && !countdownActive.value;

  function guarded(warn: boolean, dialog: SessionDialog, command: SessionCommand): void {
    if (warn && playingOutsideGap()) dialogs[dialog].value = true;
    else send(command);
  }

  // A confirmed pause or skip lets the routine fade out first, as its end would.
  const confirmations: Record<SessionDialog, () => void> = {
    pausePlayback() {
      dialogs.pausePlayback.value = false;
      send({ type: "pause", fade: true });
    },
    pauseSession() {
      send({ type: "pause", fade: true });
      dialogs.pauseSession.value = false;
    },
    skipPrevious() {
      dialogs.skipPrevious.value = false;
      clock.setTimeout(() => send({ type: "previous", fade: true }), SKIP_DELAY_MS);
    },
    skipNext() {
      dialogs.skipNext.value = false;
      clock.setTimeout(() => send({ type: "next", fade: true }), SKIP_DELAY_MS);
    },
  };

  async function startOrResume(): Promise<void> {
    if (isPlaying.value) {
      dialogs.pauseSession.value = true;
      return;
    }
    engine.pressGuard.started();
    await engine.send({ type: "start" });
  }

  return {
    dialogs,
    startOrResume,
    async tapStartOrResume() {
      if (engine.pressGuard.ignores()) return;
      await startOrResume();
    },
    async guardedStartOrPause() {
      if (engine.pressGuard.ignores()) return;
      if (settings.value.showPauseWarning && playingOutsideGap()) {
        dialogs.pausePlayback.value = true;
        return;
      }
      await startOrResume();
    },
    guardedPrevious() {
      guarded(settings.value.showSkipWarning, "skipPrevious", { type: "previous" });
    },
    guardedNext() {
      guarded(settings.value.showSkipWarning, "skipNext", { type: "next" });
    },
    dismiss(dialog) {
      dialogs[dialog].value = false;
    },
    confirm(dialog) {
      confirmations[dialog]();
    },
    startNewSession: () => send({ type: "newSession" }),
  };
}
