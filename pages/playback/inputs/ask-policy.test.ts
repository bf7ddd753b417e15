// The ask-first rule over every input and every state: one table, one row per case.
import { describe, expect, it } from "vitest";
import { makeTracks } from "../../testing/playback-fakes";
import { decide, type PolicyFacts } from "./ask-policy";
import type { InputSource, Intent } from "./intents";

const [A, B] = makeTracks("AB");
const STATES: Record<string, Partial<PolicyFacts>> = {
  routine: { playing: true },
  gap: { inGap: true },
  held: { inGap: true, held: true },
  quiet: {},
};
const facts = (state: string, change: Partial<PolicyFacts> = {}): PolicyFacts => ({
  playing: false,
  inGap: false,
  held: false,
  pauseWarning: true,
  skipWarning: true,
  armed: false,
  currentId: A!.id,
  ...STATES[state],
  ...change,
});
const outcome = (source: InputSource, intent: Intent, state: string, change = {}) => {
  const d = decide(source, intent, facts(state, change));
  if (d.kind === "act") return `act ${d.command.type}`;
  if (d.kind === "ask") return `ask ${d.dialog}`;
  return d.kind === "arm" ? `arm ${d.hint}` : "ignore";
};

const SOURCES: InputSource[] = ["screen", "sessionButton", "keys", "space", "media", "remote"];

describe("what would cut a playing routine asks the same way, whoever asks", () => {
  // Expected outcome per source, in the order of SOURCES.
  it.each<[string, Intent, string, Partial<PolicyFacts>, string[]]>([
    [
      "pause",
      { kind: "startOrPause" },
      "routine",
      {},
      [
        "ask pausePlayback",
        "ask pauseSession",
        "arm pause",
        "act pause",
        "ask pauseSession",
        "act pause",
      ],
    ],
    [
      "pause, second key press",
      { kind: "startOrPause" },
      "routine",
      { armed: true },
      [
        "ask pausePlayback",
        "ask pauseSession",
        "ask pausePlayback",
        "act pause",
        "ask pauseSession",
        "act pause",
      ],
    ],
    [
      "next",
      { kind: "next" },
      "routine",
      {},
      ["ask skipNext", "ask skipNext", "arm skip", "ask skipNext", "ask skipNext", "act next"],
    ],
    [
      "next, warning off",
      { kind: "next" },
      "routine",
      { skipWarning: false, armed: true },
      ["act next", "act next", "act next", "act next", "act next", "act next"],
    ],
    [
      "another routine",
      { kind: "playRoutine", track: B!, inQueue: true },
      "routine",
      {},
      [
        "ask playOther",
        "ask playOther",
        "ask playOther",
        "ask playOther",
        "ask playOther",
        "act playTrack",
      ],
    ],
    [
      "the playing routine's row pauses it",
      { kind: "playRoutine", track: A!, inQueue: true },
      "routine",
      {},
      [
        "act playTrack",
        "act playTrack",
        "act playTrack",
        "act playTrack",
        "act playTrack",
        "act playTrack",
      ],
    ],
  ])("%s while a routine plays", (_what, intent, state, change, expected) => {
    expect(SOURCES.map((source) => outcome(source, intent, state, change))).toEqual(expected);
  });
});

describe("in a gap nothing plays, so nothing asks", () => {
  it.each<[Intent, string, string]>([
    [{ kind: "next" }, "gap", "act next"],
    [{ kind: "advance" }, "gap", "act next"],
    [{ kind: "previous" }, "gap", "act previous"],
    [{ kind: "startOrPause" }, "gap", "act holdCountdown"],
    [{ kind: "startOrPause" }, "held", "act resumeCountdown"],
    [{ kind: "pause" }, "gap", "act holdCountdown"],
    [{ kind: "pause" }, "held", "ignore"],
    [{ kind: "start" }, "held", "act resumeCountdown"],
    [{ kind: "toggle" }, "gap", "act holdCountdown"],
    [{ kind: "startNextNow" }, "gap", "act next"],
    [{ kind: "startNextNow" }, "quiet", "ignore"],
  ])("%o in a %s: %s, from every input", (intent, state, expected) => {
    for (const source of SOURCES) expect(outcome(source, intent, state)).toBe(expected);
  });
});

describe("while nothing plays", () => {
  it.each<[Intent, string]>([
    [{ kind: "startOrPause" }, "act start"],
    [{ kind: "advance" }, "act start"],
    [{ kind: "pause" }, "ignore"],
    [{ kind: "next" }, "act next"],
    [{ kind: "playRoutine", track: B!, inQueue: true }, "act playTrack"],
  ])("%o: %s, from every input", (intent, expected) => {
    for (const source of SOURCES) expect(outcome(source, intent, "quiet")).toBe(expected);
  });
});
