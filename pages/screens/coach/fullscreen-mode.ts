// "Enter fullscreen mode": the Coach View in a window that fills the screen. The page asks
// through the Fullscreen API and the shell honours it; the document's own fullscreen state is
// the truth, since Escape, F11 and the window menu leave full screen without asking the page.
import { signal, type ReadonlySignal } from "@preact/signals-core";

/** The part of the document the mode uses: `document` in the page, a fake in tests. */
export interface FullscreenDocument {
  readonly fullscreenElement: unknown;
  readonly documentElement: { requestFullscreen(): Promise<void> };
  exitFullscreen(): Promise<void>;
  addEventListener(type: "fullscreenchange", listener: () => void): void;
}

export interface FullscreenMode {
  /** The page fills the screen. */
  readonly active: ReadonlySignal<boolean>;
  /** Asks for full screen; a refusal (no user gesture) leaves the page as it is. */
  request(): void;
  /** Leaves full screen if the page has it. */
  exit(): void;
}

/** `left` runs each time full screen ends, whoever ended it. */
export function createFullscreenMode(
  doc: FullscreenDocument | null,
  left: () => void,
): FullscreenMode {
  const active = signal(doc?.fullscreenElement != null, { name: "fullscreenActive" });
  doc?.addEventListener("fullscreenchange", () => {
    const now = doc.fullscreenElement != null;
    const was = active.value;
    active.value = now;
    if (was && !now) left();
  });
  const report = (error: unknown) => console.warn(`full screen: ${String(error)}`);
  return {
    active,
    request() {
      if (doc && doc.fullscreenElement == null)
        doc.documentElement.requestFullscreen().catch(report);
    },
    exit() {
      if (doc && doc.fullscreenElement != null) doc.exitFullscreen().catch(report);
    },
  };
}

/** The now-playing card's button names what a press does now. */
export function fullscreenButtonLabel(active: boolean): string {
  return active ? "Exit fullscreen mode" : "Enter fullscreen mode";
}
