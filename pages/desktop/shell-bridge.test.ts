// The page's side of the bridge: calls matched to their answers, events to their listeners, and
// the page's names and shapes held to the one list the shell is built from.
import { describe, expect, it } from "vitest";
import { fakeShellRelay } from "../testing/fake-shell-relay";
import messages from "./bridge-messages.json";
import {
  ANSWER_EVENT,
  LONGEST_CALL,
  SHELL_EVENT,
  shellBridge,
  type EventData,
  type MethodArguments,
} from "./shell-bridge";

// The compiler holds these to the page's types, the test to the list.
const ARGUMENT_SHAPES: Record<keyof MethodArguments, string> = {
  storageRoom: "string",
  storing: "boolean",
  quitNow: "null",
  awake: "boolean",
  soundOutput: "string",
  remoteState: "string",
  remoteSettings: "object",
  mediaControls: "object",
  chooseFolder: "string",
  cloudBackend: "object",
  exportFolder: "null",
  exportRoutine: "object",
};
const EVENT_SHAPES: Record<keyof EventData, string> = {
  quitAsked: "null",
  computerSleep: "string",
  soundOutputsChanged: "null",
  remoteCommand: "string",
  mediaCommand: "string",
  desktopDrag: "object",
  desktopDrop: "object",
  exportProgress: "object",
  exportFinished: "object",
};

describe("the message list", () => {
  it("names each method and its argument as the page types them", () => {
    const listed = Object.fromEntries(messages.methods.map((m) => [m.name, m.argument]));
    expect(listed).toEqual(ARGUMENT_SHAPES);
  });

  it("names each event and its data as the page types them", () => {
    expect(Object.fromEntries(messages.events.map((e) => [e.name, e.data]))).toEqual(EVENT_SHAPES);
  });
});

const answer = (target: EventTarget, detail: string) =>
  target.dispatchEvent(new CustomEvent(ANSWER_EVENT, { detail }));

describe("a call", () => {
  it("resolves with the shell's value and rejects with its error", async () => {
    const relay = fakeShellRelay({
      storageRoom: () => Promise.resolve({ availableBytes: 9 }),
      storing: () => Promise.reject(new Error("told false")),
    });
    const bridge = shellBridge(relay.target);
    await expect(bridge.call("storageRoom", "query")).resolves.toEqual({ availableBytes: 9 });
    await expect(bridge.call("storing", false)).rejects.toThrow("told false");
    expect(relay.called).toEqual({ storageRoom: ["query"], storing: [false] });
  });

  it("takes each answer by its id, whatever the order and whatever else comes", async () => {
    const relay = fakeShellRelay();
    const bridge = shellBridge(relay.target);
    const first = bridge.call("storing", true);
    const second = bridge.call("storing", false);
    answer(relay.target, "not JSON");
    answer(relay.target, JSON.stringify({ id: 99, value: "someone else's" }));
    answer(relay.target, JSON.stringify({ id: 2, value: "second" }));
    answer(relay.target, JSON.stringify({ id: 1, value: "first" }));
    // A second answer to a call already answered changes nothing.
    answer(relay.target, JSON.stringify({ id: 1, error: "late" }));
    expect(await Promise.all([first, second])).toEqual(["first", "second"]);
  });

  it("is refused at once outside the player's window", async () => {
    const bridge = shellBridge(new EventTarget());
    expect(bridge.listens).toBe(false);
    await expect(bridge.call("quitNow", null)).rejects.toThrow("not in the player's window");
  });

  it("is refused before sending when longer than the shell reads", async () => {
    const relay = fakeShellRelay();
    const bridge = shellBridge(relay.target);
    const long = "x".repeat(LONGEST_CALL) as "query";
    await expect(bridge.call("storageRoom", long)).rejects.toThrow("too long");
    expect(relay.called).toEqual({});
  });

  it("is one bridge per window", () => {
    const relay = fakeShellRelay();
    expect(shellBridge(relay.target)).toBe(shellBridge(relay.target));
  });
});

describe("an event", () => {
  it("reaches the listeners of its name until they stop", () => {
    const relay = fakeShellRelay();
    const bridge = shellBridge(relay.target);
    const heard: unknown[] = [];
    const stop = bridge.on("quitAsked", (data) => heard.push(data));
    const send = (detail: string) =>
      relay.target.dispatchEvent(new CustomEvent(SHELL_EVENT, { detail }));
    send(JSON.stringify({ event: "quitAsked", data: null }));
    send(JSON.stringify({ event: "somethingElse", data: 1 }));
    send("not JSON");
    stop();
    send(JSON.stringify({ event: "quitAsked", data: null }));
    expect(heard).toEqual([null]);
  });

  it("that asks is answered while the shell's dispatch runs, until the answerer stops", () => {
    const relay = fakeShellRelay();
    const stop = shellBridge(relay.target).answer("remoteCommand", (word) => `${word}: done`);
    expect(relay.ask("remoteCommand", "pause")).toBe("pause: done");
    // One that does not ask, or of another name, is not answered.
    expect(relay.ask("mediaCommand", "pause")).toBeNull();
    stop();
    expect(relay.ask("remoteCommand", "pause")).toBeNull();
  });
});
