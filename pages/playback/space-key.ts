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

/** Attaches the window-wide Space key to the engine; returns the detach. */
export function listenForSpaceKey(
  target: {
    addEventListener(type: "keydown", listener: (event: KeyboardEvent) => void): void;
    removeEventListener(type: "keydown", listener: (event: KeyboardEvent) => void): void;
  },
  engine: Pick<PlaybackEngine, "toggleByKey">,
  /** A dialog waits for an answer: Space does nothing to playback then. */
  paused: () => boolean = () => false,
): () => void {
  const listener = (event: KeyboardEvent) => {
    if (paused()) return;
    engine.toggleByKey(event);
  };
  target.addEventListener("keydown", listener);
  return () => target.removeEventListener("keydown", listener);
}
