import { describe, expect, it } from "vitest";
import type { RemoteState } from "../playback/inputs/remote-state";
import {
  CLOSE_CODE_RENEWED,
  CLOSE_SWITCHED_OFF,
  INITIAL_MODEL,
  channelAddress,
  codeFrom,
  confirmed,
  linkClosed,
  mainLabel,
  nextLabel,
  nextLine,
  placeLine,
  pressed,
  received,
  retries,
  retryDelayMs,
  type Button,
  type PhoneModel,
} from "./phone-model";

const CODE = "0123456789abcdef0123456789abcdef";

function state(change: Partial<RemoteState> = {}): RemoteState {
  return {
    type: "state",
    title: "Beam",
    status: "playing",
    position: 12,
    duration: 90,
    countdown: null,
    held: false,
    round: 1,
    rounds: 1,
    routine: 1,
    routines: 3,
    next: { title: "Floor", routine: 2, routines: 3, round: 1, rounds: 1 },
    ...change,
  };
}

const open = (change: Partial<RemoteState> = {}, control = true): PhoneModel => ({
  ...INITIAL_MODEL,
  link: "open",
  control,
  state: state(change),
});

describe("a press on the phone", () => {
  it.each<[string, Partial<RemoteState>, Button, PhoneModel["asking"], string | null]>([
    ["pause while a routine plays asks", { status: "playing" }, "main", "pause", null],
    ["skip while a routine plays asks", { status: "playing" }, "next", "next", null],
    ["previous while a routine plays asks", { status: "playing" }, "previous", "previous", null],
    ["stop all never asks", { status: "playing" }, "stopAll", null, "stopAll"],
    ["the main button resumes a paused session", { status: "paused" }, "main", null, "resume"],
    ["the main button starts", { status: "stopped" }, "main", null, "start"],
    // The player ignores "start" in a running gap: the main button holds it instead.
    ["during a gap the main button holds it", { status: "countdown" }, "main", null, "pause"],
    [
      "during a held gap the main button resumes it",
      { status: "countdown", held: true },
      "main",
      null,
      "resume",
    ],
    ["during a gap skip starts the next now", { status: "countdown" }, "next", null, "next"],
    ["skip while paused acts at once", { status: "paused" }, "next", null, "next"],
    ["previous during a gap acts at once", { status: "countdown" }, "previous", null, "previous"],
  ])("%s", (_what, change, button, asking, send) => {
    const result = pressed(open(change), button);
    expect(result.model.asking).toBe(asking);
    expect(result.send).toBe(send);
  });

  it("the question's Yes sends what it asked about, once", () => {
    const asked = pressed(open(), "main").model;
    const yes = confirmed(asked);
    expect(yes.send).toBe("pause");
    expect(yes.model.asking).toBeNull();
    expect(confirmed(yes.model).send).toBeNull();
  });

  it.each<[string, PhoneModel]>([
    ["a view-only phone", open({}, false)],
    ["a phone whose channel is down", { ...open(), link: "gone" }],
  ])("%s sends nothing", (_what, model) => {
    for (const button of ["main", "next", "previous", "stopAll"] as const) {
      expect(pressed(model, button)).toEqual({ model, send: null });
    }
  });
});

describe("what the player says", () => {
  it("hello opens the channel with its kind; state replaces the last one", () => {
    let model = received(INITIAL_MODEL, JSON.stringify({ type: "hello", control: true }));
    expect(model).toMatchObject({ link: "open", control: true });
    model = received(model, JSON.stringify(state({ title: "Vault" })));
    expect(model.state?.title).toBe("Vault");
  });

  it.each([
    ["view-only", "This code only shows the session."],
    ["too-many-commands", "Too many presses at once; try again."],
    ["something new", "The player refused that."],
  ])("a refusal %s reads as words", (error, words) => {
    expect(received(open(), JSON.stringify({ type: "error", error })).notice).toBe(words);
  });

  it.each(["not json", "[1]", "null", '{"type":"surprise"}'])("ignores %s", (text) => {
    const model = open();
    expect(received(model, text)).toBe(model);
  });
});

describe("the channel", () => {
  it.each<[number, PhoneModel["link"], boolean]>([
    [1006, "gone", true],
    [1009, "gone", true],
    [CLOSE_SWITCHED_OFF, "off", true],
    [CLOSE_CODE_RENEWED, "revoked", false],
  ])("closed with %i reads as %s, tried again: %s", (code, link, again) => {
    const model = linkClosed({ ...open(), asking: "pause" }, code);
    expect(model.link).toBe(link);
    expect(model.asking).toBeNull();
    expect(retries(model)).toBe(again);
  });

  it.each([
    [0, 1000],
    [1, 2000],
    [2, 4000],
    [3, 5000],
    [30, 5000],
  ])("try %i waits %i ms", (tries, ms) => {
    expect(retryDelayMs(tries)).toBe(ms);
  });

  it.each([
    [`#token=${CODE}`, CODE],
    [`#x=1&token=${CODE}`, CODE],
    ["#token=short", null],
    [`#token=${CODE.toUpperCase()}`, null],
    ["", null],
  ])("the address %s carries the code %s", (hash, code) => {
    expect(codeFrom(hash)).toBe(code);
  });

  it("opens the channel where the page came from", () => {
    expect(channelAddress({ host: "192.168.1.20:8765" }, CODE)).toBe(
      `ws://192.168.1.20:8765/ws?token=${CODE}`,
    );
  });
});

describe("the words on the phone", () => {
  it.each<[string, Partial<RemoteState> | null, string, string]>([
    ["playing", { status: "playing" }, "Pause", "Skip"],
    ["paused", { status: "paused" }, "Resume", "Skip"],
    ["in a gap", { status: "countdown" }, "Hold", "Start Now"],
    ["in a held gap", { status: "countdown", held: true }, "Resume", "Start Now"],
    ["stopped", { status: "stopped" }, "Start", "Skip"],
    ["complete", { status: "complete" }, "Start", "Skip"],
    ["before any state", null, "Start", "Skip"],
  ])("the buttons while %s read %s and %s", (_what, change, main, next) => {
    const now = change ? state(change) : null;
    expect(mainLabel(now)).toBe(main);
    expect(nextLabel(now)).toBe(next);
  });

  it("names the routine, the round and what follows", () => {
    const twoRounds = state({
      round: 2,
      rounds: 2,
      next: { title: "Floor", routine: 2, routines: 3, round: 2, rounds: 2 },
    });
    expect(placeLine(twoRounds)).toBe("Routine 1 of 3 · Round 2 of 2");
    expect(nextLine(twoRounds)).toBe("Floor · Round 2 of 2");
    expect(placeLine(state())).toBe("Routine 1 of 3");
    expect(nextLine(state({ next: null }))).toBe("End of Session");
  });
});
