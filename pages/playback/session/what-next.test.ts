import { describe, expect, it } from "vitest";
import { makeTrack } from "../../testing/playback-fakes";
import type { PendingStep, SessionState } from "./session-snapshot";
import {
  END_OF_SESSION,
  roundLine,
  spotLine,
  whatNext,
  type PlaySpot,
  type WhatNextInput,
} from "./what-next";

const [a, b, c] = [makeTrack("A"), makeTrack("B"), makeTrack("C")];
const hiddenX = makeTrack("X");

const gap = (pending: PendingStep, round: number, secondPlay = false): SessionState => ({
  kind: "gap",
  pending,
  round,
  secondPlay,
});
const playing = (round: number, secondPlay = false): SessionState => ({
  kind: "playing",
  round,
  secondPlay,
});

const input = (overrides: Partial<WhatNextInput>): WhatNextInput => ({
  session: { kind: "idle" },
  active: [a, b],
  currentTrack: a,
  rounds: 1,
  backToBack: false,
  ...overrides,
});

/** The next play as the screens name it: title and position line, or the end. */
const where = (play: PlaySpot) => [spotLine(play), roundLine(play)].filter(Boolean).join(" · ");
const nextLine = (given: WhatNextInput) => {
  const { next } = whatNext(given);
  return next ? `${next.title} | ${where(next)}` : END_OF_SESSION;
};
const nowLine = (given: WhatNextInput) => {
  const { now } = whatNext(given);
  return now ? where(now) : null;
};

describe("the play that follows", () => {
  it.each([
    {
      what: "the gap before round 2 names its first routine and round",
      given: input({
        session: gap({ kind: "round", track: a, index: 0 }, 2),
        currentTrack: b,
        rounds: 2,
      }),
      next: "Title A | Track 1 of 2 · Round 2 of 2",
      now: "Track 2 of 2 · Round 1 of 2",
    },
    {
      what: "a gap inside a round names the following routine",
      given: input({ session: gap({ kind: "next", track: b, index: 1 }, 1), rounds: 2 }),
      next: "Title B | Track 2 of 2 · Round 1 of 2",
      now: "Track 1 of 2 · Round 1 of 2",
    },
    {
      what: "inside a back-to-back pair the same routine plays again",
      given: input({
        session: gap({ kind: "replay", track: a, index: 0 }, 1, true),
        backToBack: true,
      }),
      next: "Title A | Track 1 of 2",
      now: "Track 1 of 2",
    },
    {
      what: "during the first play of a pair its second play follows",
      given: input({ session: playing(1), backToBack: true }),
      next: "Title A | Track 1 of 2",
      now: "Track 1 of 2",
    },
    {
      what: "during the second play of a pair the following routine follows",
      given: input({ session: playing(1, true), backToBack: true }),
      next: "Title B | Track 2 of 2",
      now: "Track 1 of 2",
    },
    {
      what: "the last routine of a round leads into the next round",
      given: input({ session: playing(1), currentTrack: b, rounds: 3 }),
      next: "Title A | Track 1 of 2 · Round 2 of 3",
      now: "Track 2 of 2 · Round 1 of 3",
    },
    {
      what: "the last play of the last round ends the session",
      given: input({ session: playing(2), currentTrack: b, rounds: 2 }),
      next: END_OF_SESSION,
      now: "Track 2 of 2 · Round 2 of 2",
    },
    {
      what: "the last play's first half of a pair still has its second",
      given: input({ session: playing(1), currentTrack: b, backToBack: true }),
      next: "Title B | Track 2 of 2",
      now: "Track 2 of 2",
    },
    {
      what: "hidden tracks are skipped and left out of the count",
      given: input({ session: playing(1), active: [a, c], currentTrack: a }),
      next: "Title C | Track 2 of 2",
      now: "Track 1 of 2",
    },
    {
      what: "a hidden current track is followed by the first active one",
      given: input({ session: playing(1), active: [a, c], currentTrack: hiddenX }),
      next: "Title A | Track 1 of 2",
      now: "Track 0 of 2",
    },
    {
      what: "outside a session back-to-back does not repeat a routine",
      given: input({ backToBack: true }),
      next: "Title B | Track 2 of 2",
      now: "Track 1 of 2",
    },
    {
      what: "a routine the coach started is counted down to itself",
      given: input({
        session: {
          kind: "leadIn",
          pending: { kind: "start", track: a, index: 0 },
          round: 1,
          secondPlay: false,
        },
      }),
      next: "Title A | Track 1 of 2",
      now: "Track 1 of 2",
    },
    {
      what: "a finished session has nothing next",
      given: input({ session: { kind: "complete" }, rounds: 2 }),
      next: END_OF_SESSION,
      now: null,
    },
    {
      what: "without a current track the first active routine comes",
      given: input({ currentTrack: null }),
      next: "Title A | Track 1 of 2",
      now: null,
    },
    {
      what: "a preview in front of a session keeps the session's plan",
      given: input({
        session: { kind: "preview", behind: playing(1), cued: null },
        rounds: 1,
        backToBack: true,
      }),
      next: "Title A | Track 1 of 2",
      now: "Track 1 of 2",
    },
  ])("$what", ({ given, next, now }) => {
    expect(nextLine(given)).toBe(next);
    expect(nowLine(given)).toBe(now);
  });
});
