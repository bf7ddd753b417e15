import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  createFullscreenMode,
  fullscreenButtonLabel,
  type FullscreenDocument,
} from "./fullscreen-mode";

/** A document whose full screen changes only as a browser would: events after each change. */
class FakeDocument implements FullscreenDocument {
  fullscreenElement: unknown = null;
  requests = 0;
  exits = 0;
  refuse = false;
  private listeners: (() => void)[] = [];
  readonly documentElement = {
    requestFullscreen: () => {
      this.requests++;
      if (this.refuse) return Promise.reject(new TypeError("no transient activation"));
      this.change({});
      return Promise.resolve();
    },
  };
  exitFullscreen(): Promise<void> {
    this.exits++;
    this.change(null);
    return Promise.resolve();
  }
  addEventListener(_type: "fullscreenchange", listener: () => void): void {
    this.listeners.push(listener);
  }
  /** Full screen changed from outside the page (Escape, F11, the window menu) or inside. */
  change(element: unknown): void {
    this.fullscreenElement = element;
    for (const listener of this.listeners) listener();
  }
}

let warn: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  warn = vi.spyOn(console, "warn").mockImplementation(() => {});
});
afterEach(() => warn.mockRestore());

describe("full screen mode", () => {
  // Each row: the steps, then the state, how often the Coach View was told full screen ended,
  // and how often the document was asked to enter and to leave (only for a change it lacks).
  it.each([
    { what: "entering", steps: ["request"], active: true, left: 0, asks: [1, 0] },
    {
      what: "leaving by Escape",
      steps: ["request", "outside-leave"],
      active: false,
      left: 1,
      asks: [1, 0],
    },
    { what: "leaving by exit", steps: ["request", "exit"], active: false, left: 1, asks: [1, 1] },
    {
      what: "a second request while in",
      steps: ["request", "request"],
      active: true,
      left: 0,
      asks: [1, 0],
    },
    { what: "exit while out", steps: ["exit"], active: false, left: 0, asks: [0, 0] },
    {
      what: "another element taking over",
      steps: ["request", "outside-swap"],
      active: true,
      left: 0,
      asks: [1, 0],
    },
    {
      what: "entering again",
      steps: ["request", "outside-leave", "request"],
      active: true,
      left: 1,
      asks: [2, 0],
    },
  ])("follows the document: $what", ({ steps, active, left, asks }) => {
    const doc = new FakeDocument();
    const onLeft = vi.fn();
    const mode = createFullscreenMode(doc, onLeft);
    for (const step of steps) {
      if (step === "request") mode.request();
      if (step === "exit") mode.exit();
      if (step === "outside-leave") doc.change(null);
      if (step === "outside-swap") doc.change({ other: true });
    }
    expect(mode.active.value).toBe(active);
    expect(onLeft).toHaveBeenCalledTimes(left);
    expect([doc.requests, doc.exits]).toEqual(asks);
  });

  it("stays out of full screen when the request is refused, and says why", async () => {
    const doc = new FakeDocument();
    doc.refuse = true;
    const onLeft = vi.fn();
    const mode = createFullscreenMode(doc, onLeft);
    mode.request();
    await Promise.resolve();
    expect(mode.active.value).toBe(false);
    expect(onLeft).not.toHaveBeenCalled();
    expect(warn).toHaveBeenCalledWith(expect.stringContaining("no transient activation"));
  });

  it("starts in the state the document is in", () => {
    const doc = new FakeDocument();
    doc.fullscreenElement = {};
    expect(createFullscreenMode(doc, () => {}).active.value).toBe(true);
  });

  it("does nothing without a document", () => {
    const mode = createFullscreenMode(null, () => {});
    mode.request();
    mode.exit();
    expect(mode.active.value).toBe(false);
  });

  it.each([
    [false, "Enter fullscreen mode"],
    [true, "Exit fullscreen mode"],
  ])("labels the button for what a press does (in full screen: %s)", (active, label) => {
    expect(fullscreenButtonLabel(active)).toBe(label);
  });
});
