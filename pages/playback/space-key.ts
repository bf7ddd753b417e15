// The window-wide Space key toggles playback, except where it types: in text fields, sliders,
// file choosers and text areas it keeps its normal meaning.
import type { PlaybackEngine } from "./engine";

export interface KeyDownLike {
  code: string;
  repeat?: boolean;
  target: unknown;
  preventDefault(): void;
}

export function isTextEntry(target: unknown): boolean {
  const tag = (target as { tagName?: unknown } | null)?.tagName;
  return (
    typeof tag === "string" && (tag.toUpperCase() === "INPUT" || tag.toUpperCase() === "TEXTAREA")
  );
}

type KeyEngine = Pick<PlaybackEngine, "send" | "pressGuard" | "state">;

/** Space outside a text entry: pause while music plays, else play the current track. */
export function pressSpace(engine: KeyEngine, event: KeyDownLike): void {
  if (event.code !== "Space" || isTextEntry(event.target)) return;
  event.preventDefault();
  // A held key would toggle on every repeat.
  if (event.repeat) return;
  if (engine.pressGuard.ignores()) return;
  if (!engine.state.isPlaying.peek()) engine.pressGuard.started();
  void engine.send({ type: "toggle" });
}

/** Attaches the window-wide Space key to the engine; returns the detach. */
export function listenForSpaceKey(
  target: {
    addEventListener(type: "keydown", listener: (event: KeyboardEvent) => void): void;
    removeEventListener(type: "keydown", listener: (event: KeyboardEvent) => void): void;
  },
  engine: KeyEngine,
  /** A dialog waits for an answer: Space does nothing to playback then. */
  paused: () => boolean = () => false,
): () => void {
  const listener = (event: KeyboardEvent) => {
    if (paused()) return;
    pressSpace(engine, event);
  };
  target.addEventListener("keydown", listener);
  return () => target.removeEventListener("keydown", listener);
}
