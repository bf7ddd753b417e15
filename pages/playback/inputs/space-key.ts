// The window-wide Space key toggles playback, except where it types: in text fields, sliders,
// file choosers and text areas it keeps its normal meaning.
import type { InputRouter } from "./router";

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

/** Space outside a text entry: pause while music plays, else play the current track. */
export function pressSpace(router: Pick<InputRouter, "route">, event: KeyDownLike): void {
  if (event.code !== "Space" || isTextEntry(event.target)) return;
  event.preventDefault();
  // A held key would toggle on every repeat.
  if (event.repeat) return;
  router.route("space", { kind: "toggle" });
}

/** Attaches the window-wide Space key to the input port; returns the detach. */
export function listenForSpaceKey(
  target: {
    addEventListener(type: "keydown", listener: (event: KeyboardEvent) => void): void;
    removeEventListener(type: "keydown", listener: (event: KeyboardEvent) => void): void;
  },
  router: Pick<InputRouter, "route">,
  /** A dialog waits for an answer: Space does nothing to playback then. */
  dialogOpen: () => boolean = () => false,
): () => void {
  const listener = (event: KeyboardEvent) => {
    if (dialogOpen()) return;
    pressSpace(router, event);
  };
  target.addEventListener("keydown", listener);
  return () => target.removeEventListener("keydown", listener);
}
