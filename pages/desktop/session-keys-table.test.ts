// The session key table the page and the shell's "Keyboard Shortcuts" window both read: every key
// reaches its action, and each action has its keys.
import { describe, expect, it } from "vitest";
import { keyAction, VOLUME_STEP, type KeyAction } from "../playback/inputs/session-keys";
import table from "./session-keys.json";

const ACTIONS: readonly KeyAction[] = [
  "forward",
  "back",
  "pauseResume",
  "next",
  "previous",
  "coachView",
  "mute",
  "volumeUp",
  "volumeDown",
];

const keys = table.flatMap((row) => row.keys.map((key) => ({ ...key, action: row.action })));

describe("session key table", () => {
  it("holds each action once", () => {
    expect(table.map((row) => row.action).sort()).toEqual([...ACTIONS].sort());
  });

  // A key written in upper case in the table would never be met: the page lower-cases letters.
  it.each(keys)("$key reaches $action", ({ key, action }) => {
    expect(keyAction({ key })).toBe(action);
    if (key.length === 1) expect(keyAction({ key: key.toUpperCase() })).toBe(action);
  });

  it("names each key once", () => {
    const names = keys.map(({ key }) => key);
    expect(new Set(names).size).toBe(names.length);
  });

  it("shows the page's own volume step", () => {
    for (const action of ["volumeUp", "volumeDown"]) {
      expect(table.find((row) => row.action === action)?.title).toContain(`${VOLUME_STEP} %`);
    }
  });
});
