import { describe, expect, it, vi } from "vitest";
import { createCoachState } from "./coach-state";

/** The page's document as far as full screen goes; the shell's part is the event it sends. */
function installDocument() {
  const listeners: (() => void)[] = [];
  const doc = {
    fullscreenElement: null as unknown,
    documentElement: {
      requestFullscreen: vi.fn(() => {
        doc.fullscreenElement = doc.documentElement;
        listeners.forEach((l) => l());
        return Promise.resolve();
      }),
    },
    exitFullscreen: vi.fn(() => {
      doc.fullscreenElement = null;
      listeners.forEach((l) => l());
      return Promise.resolve();
    }),
    addEventListener: (_: string, l: () => void) => listeners.push(l),
    /** Escape or F11: the browser leaves full screen on its own. */
    leaveFromOutside() {
      doc.fullscreenElement = null;
      listeners.forEach((l) => l());
    },
  };
  return doc;
}

function freshState() {
  const doc = installDocument();
  return { doc, state: createCoachState(doc) };
}

describe("fullscreen mode and the Coach View", () => {
  it("opens the Coach View in full screen, and the same button leaves both", () => {
    const { doc, state } = freshState();
    state.toggleFullscreenMode();
    expect([state.shown.value, state.fullscreenActive.value]).toEqual([true, true]);
    state.toggleFullscreenMode();
    expect([state.shown.value, state.fullscreenActive.value]).toEqual([false, false]);
    expect(doc.exitFullscreen).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["Escape or F11", (s: ReturnType<typeof freshState>) => s.doc.leaveFromOutside()],
    ["the close button", (s: ReturnType<typeof freshState>) => s.state.close()],
    [
      '"Exit Fullscreen" on the complete panel',
      (s: ReturnType<typeof freshState>) => s.state.exitCompletedSession({ send: async () => {} }),
    ],
  ])("leaving by %s closes the view and the full screen", (_how, leave) => {
    const fresh = freshState();
    fresh.state.toggleFullscreenMode();
    leave(fresh);
    expect(fresh.state.shown.value).toBe(false);
    expect(fresh.state.fullscreenActive.value).toBe(false);
    expect(fresh.doc.fullscreenElement).toBeNull();
  });

  it("keeps the Coach tab's view in the window: closing it asks nothing of the document", () => {
    const { doc, state } = freshState();
    state.open();
    state.close();
    expect(doc.documentElement.requestFullscreen).not.toHaveBeenCalled();
    expect(doc.exitFullscreen).not.toHaveBeenCalled();
  });
});
