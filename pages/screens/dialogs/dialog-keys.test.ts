import { describe, expect, it } from "vitest";
import { escapeAction, listenForDialogKeys } from "./dialog-keys";

/** A window whose document holds the given dialogs (by their safe buttons) and notices. */
function fakeWindow(dialogs: string[], notices: string[], sounding = false) {
  const clicked: string[] = [];
  const button = (name: string) => ({ click: () => clicked.push(name) });
  const dialogElements = dialogs.map((name) => ({
    querySelector: (selector: string) =>
      selector === ".dialog-button.dismiss" ? button(name) : null,
  }));
  let listener: ((event: KeyboardEvent) => void) | null = null;
  const win = {
    document: {
      querySelectorAll: (selector: string) =>
        selector === ".dialog-layer [data-dialog]" ? dialogElements : [],
      querySelector: (selector: string) =>
        selector === "[data-escape-dismiss]" && notices.length > 0 ? button(notices[0]!) : null,
    },
    addEventListener: (_type: string, l: (event: KeyboardEvent) => void) => (listener = l),
    removeEventListener: () => (listener = null),
  };
  const stop = listenForDialogKeys(win as unknown as Window, {
    sounding: () => sounding,
    stop: () => clicked.push("stop all"),
  });
  const press = (key: string) => {
    let prevented = false;
    listener?.({ key, preventDefault: () => (prevented = true) } as unknown as KeyboardEvent);
    return prevented;
  };
  return { press, clicked, stop, listening: () => listener !== null };
}

describe("Escape", () => {
  it.each([
    ["answers the topmost dialog, before any notice", ["pause", "remove"], ["import"], "remove"],
    ["dismisses a notice that offers it when no dialog is open", [], ["import"], "import"],
    ["does nothing with neither", [], [], null],
  ])("%s", (_case, dialogs, notices, expected) => {
    const keys = fakeWindow(dialogs, notices);
    expect(keys.press("Escape")).toBe(expected !== null);
    expect(keys.clicked).toEqual(expected === null ? [] : [expected]);
  });

  it.each([
    ["a dialog is answered even with music playing", ["pause"], ["import"], "pause"],
    ["with music playing, stops all sound before a notice goes", [], ["import"], "stop all"],
    ["with music playing and nothing open, stops all sound", [], [], "stop all"],
  ])("%s", (_case, dialogs, notices, expected) => {
    const keys = fakeWindow(dialogs, notices, true);
    expect(keys.press("Escape")).toBe(expected !== null);
    expect(keys.clicked).toEqual(expected === null ? [] : [expected]);
  });

  it("is the only key it answers, until it is detached", () => {
    const keys = fakeWindow(["pause"], ["import"]);
    expect(keys.press(" ")).toBe(false);
    expect(keys.press("Enter")).toBe(false);
    expect(keys.clicked).toEqual([]);
    keys.stop();
    expect(keys.listening()).toBe(false);
  });
});

describe("escapeAction", () => {
  it.each([
    [{ dialogOpen: true, sounding: true, noticeOpen: true }, "answer-dialog"],
    [{ dialogOpen: false, sounding: true, noticeOpen: true }, "stop-all"],
    [{ dialogOpen: false, sounding: false, noticeOpen: true }, "dismiss-notice"],
    [{ dialogOpen: false, sounding: false, noticeOpen: false }, null],
  ])("%o: %s", (situation, action) => {
    expect(escapeAction(situation)).toBe(action);
  });
});
