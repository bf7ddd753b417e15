import { describe, expect, it } from "vitest";
import {
  LONGEST_REMOTE_TITLE,
  REMOTE_COMMANDS,
  remoteIntent,
  remoteState,
  remoteStateText,
  type RemoteCommand,
  type RemoteFacts,
  type RemoteState,
} from "./remote-state";

const spot = (title: string, routine: number, round = 1, rounds = 1) => ({
  title,
  routine,
  count: 3,
  round,
  rounds,
});

function facts(change: Partial<RemoteFacts> = {}): RemoteFacts {
  return {
    isPlaying: false,
    countdownActive: false,
    countdownRemaining: 0,
    countdownHeld: false,
    sessionActive: false,
    sessionComplete: false,
    title: "Beam",
    position: 0,
    duration: 90,
    rounds: 1,
    whatNext: { now: spot("Beam", 1), next: spot("Floor", 2) },
    ...change,
  };
}

describe("remoteState", () => {
  it.each<{ what: string; facts: Partial<RemoteFacts>; expected: Partial<RemoteState> }>([
    {
      what: "nothing chosen",
      facts: { title: null, whatNext: { now: null, next: spot("Beam", 1) } },
      expected: { status: "stopped", title: "", routine: 0, routines: 0 },
    },
    { what: "a routine waits", facts: {}, expected: { status: "paused", routine: 1, routines: 3 } },
    {
      what: "a routine plays, its clock in whole seconds",
      facts: { isPlaying: true, position: 42.7, duration: 95.2 },
      expected: { status: "playing", position: 42, duration: 95, countdown: null },
    },
    {
      what: "the gap counts down",
      facts: { countdownActive: true, countdownRemaining: 7 },
      expected: { status: "countdown", countdown: 7, held: false },
    },
    {
      what: "the gap's countdown is held",
      facts: { countdownActive: true, countdownRemaining: 7, countdownHeld: true },
      expected: { status: "countdown", countdown: 7, held: true },
    },
    {
      what: "a hold left over once the gap ended is no hold",
      facts: { isPlaying: true, countdownHeld: true },
      expected: { status: "playing", countdown: null, held: false },
    },
    {
      what: "the session has ended",
      facts: { sessionComplete: true, whatNext: { now: null, next: null } },
      expected: { status: "complete", next: null, rounds: 1 },
    },
    {
      what: "the second round, next into the third",
      facts: {
        isPlaying: true,
        whatNext: { now: spot("Beam", 3, 2, 3), next: spot("A", 1, 3, 3) },
      },
      expected: {
        round: 2,
        rounds: 3,
        next: { title: "A", routine: 1, routines: 3, round: 3, rounds: 3 },
      },
    },
    {
      what: "a length not known yet",
      facts: { duration: Number.NaN, position: -1 },
      expected: { duration: 0, position: 0 },
    },
  ])("$what", ({ facts: change, expected }) => {
    expect(remoteState(facts(change))).toMatchObject({ type: "state", ...expected });
  });

  it("cuts runaway titles between characters", () => {
    const long = "🤸".repeat(LONGEST_REMOTE_TITLE + 50);
    const state = remoteState(facts({ title: long }));
    state.next = { title: long, routine: 2, routines: 3, round: 1, rounds: 1 };
    const sent = JSON.parse(remoteStateText(state)) as RemoteState;
    expect([...sent.title]).toHaveLength(LONGEST_REMOTE_TITLE);
    expect([...sent.next!.title]).toHaveLength(LONGEST_REMOTE_TITLE);
    expect(remoteStateText(state).length).toBeLessThan(4096);
  });
});

describe("remoteIntent", () => {
  const table: Record<RemoteCommand, string> = {
    start: "start",
    resume: "start",
    pause: "pause",
    next: "next",
    previous: "previous",
    stopAll: "stopAll",
  };
  it.each(REMOTE_COMMANDS)("%s names its intent", (command) => {
    expect(remoteIntent(command).kind).toBe(table[command]);
  });
});
