// The session machine on its own: (snapshot, event) in, (snapshot, effects) out, no timers.
import { describe, expect, it } from "vitest";
import type { Track } from "../../library/track";
import { makeTracks } from "../../testing/playback-fakes";
import { transition } from "./session-machine";
import {
  INITIAL_SNAPSHOT,
  type SessionContext,
  type SessionEffect,
  type SessionEvent,
  type SessionPlace,
  type SessionState,
} from "./session-snapshot";

const queue = makeTracks("ABC");
const [A, B, C] = queue as [Track, Track, Track];

function context(changes: Partial<SessionContext> = {}): SessionContext {
  return {
    queue,
    hidden: new Set(),
    currentIndex: 0,
    currentTrack: A,
    settings: {
      gapSeconds: 10,
      rounds: 1,
      backToBack: false,
      autoplayNext: true,
      countdownSeconds: 0,
    },
    playing: false,
    heldUrl: A.url,
    fading: false,
    routineFadeSeconds: 0,
    countdownLeft: 0,
    ...changes,
  };
}

const at = (index: number) => ({
  currentIndex: index,
  currentTrack: queue[index]!,
  heldUrl: queue[index]!.url,
});
const idle: SessionState = { kind: "idle" };
const playing = (round = 1, secondPlay = false): SessionState => ({
  kind: "playing",
  round,
  secondPlay,
});

/** The place that makes `currentTrack` current at `currentIndex`. */
function placeOf({ queue, currentIndex, currentTrack }: SessionContext): SessionPlace {
  const atIndex = queue[currentIndex] ?? null;
  return {
    index: currentIndex,
    override: currentTrack === atIndex ? null : { track: currentTrack },
  };
}

function run(session: SessionState, event: SessionEvent, changes: Partial<SessionContext> = {}) {
  const world = context(changes);
  // The marks and the place are the machine's own: they come in with its snapshot.
  const [next, effects] = transition(
    { ...INITIAL_SNAPSHOT, session, hidden: world.hidden, place: placeOf(world) },
    event,
    world,
  );
  return {
    session: next.session,
    snapshot: next,
    types: effects.map((effect) => effect.type),
    effects,
  };
}

const find = <T extends SessionEffect["type"]>(effects: SessionEffect[], type: T) =>
  effects.find((effect) => effect.type === type) as Extract<SessionEffect, { type: T }> | undefined;

describe("the end of a play", () => {
  it.each([
    {
      name: "the next track follows after the gap",
      session: playing(),
      changes: at(0),
      expected: {
        kind: "gap",
        round: 1,
        secondPlay: false,
        pending: { kind: "next", track: B, index: 1 },
      },
      countdown: 10,
    },
    {
      name: "a back-to-back pair plays the same track again",
      session: playing(),
      changes: { ...at(1), settings: { ...context().settings, backToBack: true } },
      expected: {
        kind: "gap",
        round: 1,
        secondPlay: true,
        pending: { kind: "replay", track: B, index: 1 },
      },
      countdown: 10,
    },
    {
      name: "a new round gets at least the countdown before a routine",
      session: playing(1),
      changes: { ...at(2), settings: { ...context().settings, rounds: 2, countdownSeconds: 15 } },
      expected: {
        kind: "gap",
        round: 2,
        secondPlay: false,
        pending: { kind: "round", track: A, index: 0 },
      },
      countdown: 15,
    },
  ])("$name", ({ session, changes, expected, countdown }) => {
    const result = run(session, { type: "ended", at: 500 }, changes);
    expect(result.session).toEqual(expected);
    expect(find(result.effects, "countdown")).toEqual({
      type: "countdown",
      seconds: countdown,
      startedAt: 500,
    });
  });

  it("the last play of the last round completes the session and marks everything played", () => {
    const result = run(playing(), { type: "ended" }, at(2));
    expect(result.session).toEqual({ kind: "complete" });
    expect([...result.snapshot.played].join("")).toBe("ABC");
    expect(result.types).not.toContain("play");
  });

  it("without autoplay the next play is made ready and waits for the coach", () => {
    const result = run(
      playing(),
      { type: "ended" },
      { settings: { ...context().settings, autoplayNext: false } },
    );
    expect(result.session).toEqual({ kind: "cued", leadInDue: false, round: 1, secondPlay: false });
    expect(result.types).toEqual(["cancelCountdown", "pause", "load"]);
    expect(result.snapshot.place).toEqual({ index: 1, override: null });
  });

  it("a track the watch gave up on takes its back-to-back second play with it", () => {
    const b2b = { ...at(0), settings: { ...context().settings, backToBack: true } };
    const result = run(playing(), { type: "gaveUp", track: A }, b2b);
    expect(result.snapshot.skipped).toBe(A);
    expect(result.session).toMatchObject({ kind: "gap", pending: { kind: "next", track: B } });
  });

  it("a preview's end leaves the session behind it where it was", () => {
    const behind: SessionState = { kind: "paused", round: 2, secondPlay: false };
    const result = run({ kind: "preview", behind, cued: null }, { type: "ended" });
    expect(result.session).toEqual({ kind: "preview", behind, cued: null });
    expect(result.types).toEqual([]);
  });
});

describe("the coach's commands", () => {
  it.each([
    {
      name: "a start with a lead-in counts down before the first track",
      session: { kind: "idle" } as SessionState,
      changes: { settings: { ...context().settings, countdownSeconds: 3 } },
      kind: "leadIn",
      types: ["prepareBeeps", "cancelCountdown", "load", "countdown", "load"],
    },
    {
      name: "a start without one asks the element to play and waits for its answer",
      session: { kind: "idle" } as SessionState,
      changes: {},
      kind: "starting",
      types: ["prepareBeeps", "cancelCountdown", "load", "play"],
    },
    {
      name: "a start while music plays does nothing",
      session: playing(),
      changes: { playing: true },
      kind: "playing",
      types: [],
    },
    {
      name: "a pause before the start was taken leaves no session",
      session: { kind: "starting", round: 1, secondPlay: false } as SessionState,
      changes: {},
      kind: "idle",
      types: [],
    },
  ])("$name", ({ session, changes, kind, types }) => {
    const event: SessionEvent = kind === "idle" ? { type: "pause" } : { type: "start" };
    const result = run(session, event, changes);
    expect(result.session.kind).toBe(kind);
    if (kind !== "idle") expect(result.types).toEqual(types);
  });

  // Regression: a reorder, a row press or a routine's preview left another routine current, and
  // Start Session began there, with the routines above it marked finished.
  it.each([
    { what: "after a reorder moved the current routine down", session: idle, changes: at(2) },
    { what: "after a row press played and paused B", session: idle, changes: at(1) },
    {
      what: "after a routine's preview",
      session: { kind: "preview", behind: idle, cued: { track: A, index: 0 } } as SessionState,
      changes: at(2),
    },
    {
      what: "after a completed session",
      session: { kind: "complete" } as SessionState,
      changes: at(2),
    },
  ])("a start with no session running begins at the first routine, round 1: $what", (row) => {
    const result = run(row.session, { type: "start" }, row.changes);
    expect(find(result.effects, "load")?.track).toBe(A);
    expect(find(result.effects, "play")?.track).toBe(A);
    expect(result.session).toEqual({ kind: "starting", round: 1, secondPlay: false });
  });

  it.each([
    {
      what: "a paused session resumes its routine",
      session: { kind: "paused", round: 2, secondPlay: false } as SessionState,
      resumed: B,
    },
    {
      what: "a preview in front of a paused session gives it back its routine",
      session: {
        kind: "preview",
        behind: { kind: "paused", round: 2, secondPlay: false },
        cued: { track: B, index: 1 },
      } as SessionState,
      resumed: B,
    },
  ])("$what", ({ session, resumed }) => {
    const result = run(session, { type: "start" }, at(session.kind === "preview" ? 2 : 1));
    expect(find(result.effects, "play")?.track).toBe(resumed);
    expect(result.session).toMatchObject({ kind: "paused", round: 2 });
  });

  it("a preview's end makes the routine current that was current before it", () => {
    const cued = { track: B, index: 1 };
    const result = run({ kind: "preview", behind: idle, cued }, { type: "endPreview" }, at(2));
    expect(result.snapshot.place).toEqual({ index: 1, override: null });
    expect(find(result.effects, "load")?.track).toBe(B);
  });

  it.each([
    { what: "next", event: { type: "next" } as SessionEvent, from: 0, to: B },
    { what: "previous", event: { type: "previous" } as SessionEvent, from: 2, to: B },
  ])("a confirmed $what in a playing session plays on", ({ event, from, to }) => {
    const result = run(playing(), event, { ...at(from), playing: true });
    expect(find(result.effects, "play")?.track).toBe(to);
    expect(result.types).not.toContain("pause");
  });

  it("a skip in a paused session waits, paused, at the next routine", () => {
    const result = run({ kind: "paused", round: 1, secondPlay: false }, { type: "next" });
    expect(result.types).toContain("pause");
    expect(result.types).not.toContain("play");
  });

  it("a confirmed skip waits for the routine's fade-out, then moves on", () => {
    const fading = run(
      playing(),
      { type: "next", fade: true },
      { playing: true, routineFadeSeconds: 4 },
    );
    expect(fading.effects).toEqual([{ type: "fade", ms: 4000 }]);
    expect(fading.snapshot.afterFade).toBe("next");
    const [done, effects] = transition(
      fading.snapshot,
      { type: "fadeDone" },
      context({ playing: true }),
    );
    expect(done.afterFade).toBeNull();
    expect(done.place).toEqual({ index: 1, override: null });
    expect(effects.at(-1)).toEqual({ type: "fadeReset" });
  });

  it("a countdown that runs out during the panic stop's fade cues its play instead", () => {
    const gap: SessionState = {
      kind: "gap",
      round: 1,
      secondPlay: false,
      pending: { kind: "next", track: C, index: 2 },
    };
    const result = run(gap, { type: "countdownZero" }, { fading: true });
    expect(result.session).toEqual({ kind: "cued", leadInDue: false, round: 1, secondPlay: false });
    expect(result.types).not.toContain("play");
  });

  it("hiding the last visible track during a gap ends the session and its countdown", () => {
    const gap: SessionState = {
      kind: "gap",
      round: 1,
      secondPlay: false,
      pending: { kind: "next", track: C, index: 2 },
    };
    const hidden = new Set(["A", "B"]);
    const result = run(
      gap,
      { type: "queueEdited", edit: { kind: "hide", id: "C" } },
      { ...at(2), hidden },
    );
    expect(result.session).toEqual({ kind: "idle" });
    expect(result.types).toContain("cancelCountdown");
  });
});

describe("the queue editor's edits, decided by the machine", () => {
  const ids = (tracks: readonly Track[]) => tracks.map((track) => track.id).join("");

  it.each<[string, number, number, number, "above" | "below", string, number]>([
    ["the current routine dragged to the end", 0, 0, 2, "below", "BCA", 2],
    ["a routine dropped above the current one", 1, 2, 0, "above", "CAB", 2],
    ["a routine moved past the current one", 1, 0, 2, "below", "BCA", 0],
  ])("%s keeps the same routine current", (_, current, from, row, side, order, index) => {
    const result = run(
      playing(),
      { type: "queueEdited", edit: { kind: "move", from, row, side } },
      at(current),
    );
    const list = find(result.effects, "queue")!;
    expect([ids(list.tracks), result.snapshot.place]).toEqual([order, { index, override: null }]);
    expect(list.tracks[index]).toBe(queue[current]);
    expect(result.session).toEqual(playing());
  });

  it("a drop on itself changes nothing", () => {
    const edit = { kind: "move", from: 1, row: 1, side: "below" } as const;
    expect(run(playing(), { type: "queueEdited", edit }).effects).toEqual([]);
  });

  it.each<[string, string[], number, number]>([
    ["at its position", ["A"], 2, 2],
    // A hidden routine cannot be current: the first active one is.
    ["its current routine hidden", ["C"], 2, 0],
  ])("a cleared queue's undo brings it back %s", (_, hidden, index, current) => {
    const edit = { kind: "restore", name: "Floor", tracks: queue, hidden, index } as const;
    const result = run(idle, { type: "queueEdited", edit }, { queue: [], currentTrack: null });
    expect(find(result.effects, "queue")).toEqual({ type: "queue", tracks: queue, name: "Floor" });
    expect(result.snapshot.place).toEqual({ index: current, override: null });
    expect(result.snapshot.hidden).toEqual(new Set(hidden));
  });
});
