// The session keys' adapter: a presentation clicker's keys (Page Down/Up, Right/Left, B or period,
// F5) and plain letters name intents for the input port, which asks for a second press of the
// same key while a routine plays, then the coach's question; the same key answers it.
import type { ReadonlySignal } from "@preact/signals-core";
import keyTable from "../../desktop/session-keys.json";
import type { PlaybackEngine } from "../engine";
import type { Intent } from "./intents";
import type { InputRouter } from "./router";
import { isTextEntry } from "./space-key";

export { PAUSE_HINT, SECOND_PRESS_MS, SKIP_HINT } from "./router";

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

// One table with the shell's "Keyboard Shortcuts" window, which is built from it too.
const ACTIONS: Readonly<Record<string, KeyAction>> = Object.fromEntries(
  keyTable.flatMap((row) => row.keys.map(({ key }) => [key, row.action as KeyAction])),
);

const INTENTS: Partial<Record<KeyAction, Intent>> = {
  forward: { kind: "advance" },
  back: { kind: "previous" },
  pauseResume: { kind: "startOrPause" },
  next: { kind: "next" },
  previous: { kind: "previous" },
};

export const VOLUME_STEP = 5;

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
  engine: Pick<PlaybackEngine, "state" | "setVolume" | "toggleMute">;
  router: InputRouter;
  toggleCoachView(): void;
  /** A dialog waits for an answer: only the key that raised it may answer it. */
  dialogOpen(): boolean;
}

export interface SessionKeys {
  /** "Press again to pause" or "Press again to skip" while a first press waits for its second. */
  hint: ReadonlySignal<string | null>;
  press(event: SessionKeyEvent): void;
  dispose(): void;
}

export function createSessionKeys(options: SessionKeysOptions): SessionKeys {
  const { engine, router } = options;
  function press(event: SessionKeyEvent): void {
    const action = keyAction(event);
    if (action === null || isTextEntry(event.target)) return;
    const key = keyName(event.key);
    if (options.dialogOpen() && !router.askedBy(key)) return;
    event.preventDefault();
    if (event.repeat) return;
    const intent = INTENTS[action];
    if (intent) {
      router.route("keys", intent, key);
      return;
    }
    if (action === "coachView") options.toggleCoachView();
    else if (action === "mute") engine.toggleMute();
    else {
      const step = action === "volumeUp" ? VOLUME_STEP : -VOLUME_STEP;
      engine.setVolume(engine.state.volume.peek() + step);
    }
  }
  return { hint: router.hint, press, dispose: () => {} };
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
