// The session from the floor: a presentation clicker's keys (Page Down/Up, Right/Left, B or
// period, F5) and plain letters run the session like the screen's buttons. A stray press must not
// stop a routine, so while one plays, pausing and skipping take a second press of the same key
// within a moment, and the screen says so meanwhile. The coach's ask-first settings still apply;
// the same key answers their question.
import { signal, type ReadonlySignal } from "@preact/signals-core";
import { systemClock, type Clock } from "./clock";
import type { PlaybackEngine } from "./engine";
import type { SessionControls, SessionDialog } from "./session-controls";
import { isTextEntry } from "./space-key";

export type KeyAction =
  | "forward"
  | "back"
  | "pauseResume"
  | "next"
  | "previous"
  | "coachView"
  | "mute"
  | "volumeUp"
  | "volumeDown";

const ACTIONS: Readonly<Record<string, KeyAction>> = {
  PageDown: "forward",
  ArrowRight: "forward",
  PageUp: "back",
  ArrowLeft: "back",
  b: "pauseResume",
  ".": "pauseResume",
  n: "next",
  p: "previous",
  F5: "coachView",
  f: "coachView",
  m: "mute",
  "+": "volumeUp",
  "=": "volumeUp",
  "-": "volumeDown",
  "−": "volumeDown",
};

export const SECOND_PRESS_MS = 2000;
export const VOLUME_STEP = 5;

export const PAUSE_HINT = "Press again to pause";
export const SKIP_HINT = "Press again to skip";

export interface SessionKeyEvent {
  key: string;
  repeat?: boolean;
  ctrlKey?: boolean;
  altKey?: boolean;
  metaKey?: boolean;
  target: unknown;
  preventDefault(): void;
}

/** The key's name as the table holds it: letters in lower case, whatever Shift or Caps Lock. */
function keyName(key: string): string {
  return key.length === 1 ? key.toLowerCase() : key;
}

/** What the key does, or null when it is not a session key (chords belong to the window). */
export function keyAction(
  event: Omit<SessionKeyEvent, "target" | "preventDefault">,
): KeyAction | null {
  if (event.ctrlKey || event.altKey || event.metaKey) return null;
  return ACTIONS[keyName(event.key)] ?? null;
}

export interface SessionKeysOptions {
  engine: Pick<PlaybackEngine, "send" | "state" | "pressGuard" | "setVolume" | "toggleMute">;
  controls: Pick<
    SessionControls,
    | "dialogs"
    | "startOrResume"
    | "guardedStartOrPause"
    | "guardedPrevious"
    | "guardedNext"
    | "confirm"
  >;
  settings: ReadonlySignal<{ showPauseWarning: boolean }>;
  toggleCoachView(): void;
  /** A dialog waits for an answer: only the key that raised it may answer it. */
  dialogOpen(): boolean;
  clock?: Clock;
}

export interface SessionKeys {
  /** "Press again to pause" or "Press again to skip" while a first press waits for its second. */
  hint: ReadonlySignal<string | null>;
  press(event: SessionKeyEvent): void;
  dispose(): void;
}

type Guarded = "pause" | "next" | "previous";

function guardedOf(action: KeyAction): Guarded | null {
  if (action === "pauseResume") return "pause";
  if (action === "forward" || action === "next") return "next";
  if (action === "back" || action === "previous") return "previous";
  return null;
}

export function createSessionKeys(options: SessionKeysOptions): SessionKeys {
  const { engine, controls } = options;
  const clock = options.clock ?? systemClock;
  const hint = signal<string | null>(null, { name: "sessionKeyHint" });
  let armed: { key: string; timer: unknown } | null = null;
  // The dialog a key's second press raised, and that key: its third press confirms.
  let asked: { key: string; dialog: SessionDialog } | null = null;

  const routinePlays = () => engine.state.isPlaying.peek() && !engine.state.countdownActive.peek();

  function disarm(): void {
    if (armed) clock.clearTimeout(armed.timer);
    armed = null;
    hint.value = null;
  }

  function arm(key: string, guarded: Guarded): void {
    disarm();
    armed = { key, timer: clock.setTimeout(disarm, SECOND_PRESS_MS) };
    hint.value = guarded === "pause" ? PAUSE_HINT : SKIP_HINT;
  }

  function openDialog(): SessionDialog | null {
    const open = (Object.keys(controls.dialogs) as SessionDialog[]).filter((dialog) =>
      controls.dialogs[dialog].peek(),
    );
    return open[0] ?? null;
  }

  // The second press: as a confirmed on-screen press, unless the coach asked to be asked.
  function act(key: string, guarded: Guarded): void {
    if (guarded === "pause") {
      if (options.settings.peek().showPauseWarning) void controls.guardedStartOrPause();
      else controls.confirm("pausePlayback");
    } else if (guarded === "next") controls.guardedNext();
    else controls.guardedPrevious();
    const dialog = openDialog();
    asked = dialog ? { key, dialog } : null;
  }

  // Nothing plays: forward and pause resume at once, back and next step at once.
  function actAtOnce(action: KeyAction): void {
    switch (action) {
      case "forward":
      case "pauseResume":
        if (!engine.pressGuard.ignores()) void controls.startOrResume();
        return;
      case "next":
        return controls.guardedNext();
      case "back":
      case "previous":
        return controls.guardedPrevious();
      case "coachView":
        return options.toggleCoachView();
      case "mute":
        return engine.toggleMute();
      case "volumeUp":
        return engine.setVolume(engine.state.volume.peek() + VOLUME_STEP);
      case "volumeDown":
        return engine.setVolume(engine.state.volume.peek() - VOLUME_STEP);
    }
  }

  function press(event: SessionKeyEvent): void {
    const action = keyAction(event);
    if (action === null || isTextEntry(event.target)) return;
    const key = keyName(event.key);
    if (options.dialogOpen()) {
      if (asked && asked.key === key && controls.dialogs[asked.dialog].peek()) {
        event.preventDefault();
        if (event.repeat) return;
        controls.confirm(asked.dialog);
        asked = null;
      }
      return;
    }
    asked = null;
    event.preventDefault();
    if (event.repeat) return;
    const guarded = guardedOf(action);
    if (guarded === null || !routinePlays()) {
      disarm();
      actAtOnce(action);
      return;
    }
    if (armed?.key === key) {
      disarm();
      act(key, guarded);
      return;
    }
    arm(key, guarded);
  }

  return { hint, press, dispose: disarm };
}

/** Attaches the session keys to the window; returns the detach. */
export function listenForSessionKeys(
  target: {
    addEventListener(type: "keydown", listener: (event: KeyboardEvent) => void): void;
    removeEventListener(type: "keydown", listener: (event: KeyboardEvent) => void): void;
  },
  keys: SessionKeys,
): () => void {
  const listener = (event: KeyboardEvent) => keys.press(event);
  target.addEventListener("keydown", listener);
  return () => {
    target.removeEventListener("keydown", listener);
    keys.dispose();
  };
}
