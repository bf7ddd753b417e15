import { describe, expect, it } from "vitest";
import {
  choiceRows,
  lostOutputText,
  parseChoice,
  parseOutputsState,
  SYSTEM_CHOICE,
  type OutputsState,
} from "./sound-output";

const twoSpeakers: OutputsState = {
  connected: true,
  fallback: "laptop",
  outputs: [
    { name: "laptop", description: "Built-in Audio" },
    { name: "gym", description: "Gym Speaker" },
  ],
};

describe("parseOutputsState", () => {
  it("reads the shell's answer and drops entries that name no output", () => {
    const text = JSON.stringify({
      connected: true,
      fallback: "laptop",
      outputs: [
        { name: "laptop", description: "Built-in Audio" },
        { name: "", description: "nameless" },
        { name: 7 },
        "gym",
        { name: "gym" },
      ],
    });
    expect(parseOutputsState(text)).toEqual({
      connected: true,
      fallback: "laptop",
      outputs: [
        { name: "laptop", description: "Built-in Audio" },
        // No description: the name is what the coach reads.
        { name: "gym", description: "gym" },
      ],
    });
  });

  it.each([["not json"], ['{"error":"not an output\'s name"}'], ["null"], ['{"outputs":3}']])(
    "refuses %s",
    (text) => expect(parseOutputsState(text)).toBeNull(),
  );
});

describe("parseChoice", () => {
  it.each([
    [null, SYSTEM_CHOICE],
    ["", SYSTEM_CHOICE],
    ["{broken", SYSTEM_CHOICE],
    ['{"name":3,"description":"x"}', SYSTEM_CHOICE],
    [JSON.stringify({ name: "x".repeat(513), description: "" }), SYSTEM_CHOICE],
    ['{"name":"gym","description":"Gym Speaker"}', { name: "gym", description: "Gym Speaker" }],
  ])("reads %s", (text, choice) => expect(parseChoice(text)).toEqual(choice));
});

describe("lostOutputText", () => {
  const gym = { name: "gym", description: "Gym Speaker" };
  it.each([
    ["the chosen speaker is there", gym, twoSpeakers, null],
    ["the system's choice", SYSTEM_CHOICE, twoSpeakers, null],
    // Not known yet, or no server: nothing to say about one speaker.
    ["no answer yet", gym, null, null],
    ["the server is away", gym, { ...twoSpeakers, connected: false, outputs: [] }, null],
    [
      "the chosen speaker is gone",
      gym,
      { ...twoSpeakers, outputs: [twoSpeakers.outputs[0]!] },
      '"Gym Speaker" is not connected: playing on "Built-in Audio"',
    ],
    [
      "no fallback is known",
      gym,
      { ...twoSpeakers, fallback: "", outputs: [twoSpeakers.outputs[0]!] },
      '"Gym Speaker" is not connected',
    ],
  ])("%s", (_, choice, state, text) => expect(lostOutputText(choice, state)).toBe(text));
});

describe("choiceRows", () => {
  it("lists the system's choice first, then every output", () => {
    expect(choiceRows(SYSTEM_CHOICE, twoSpeakers).map((row) => row.name)).toEqual([
      "",
      "laptop",
      "gym",
    ]);
  });

  it("keeps a chosen speaker that is gone, so the coach sees the choice", () => {
    const rows = choiceRows({ name: "gym", description: "Gym Speaker" }, null);
    expect(rows).toEqual([
      { name: "", description: "System Default" },
      { name: "gym", description: "Gym Speaker (gone)" },
    ]);
  });
});
