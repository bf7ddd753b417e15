import { describe, expect, it, vi } from "vitest";
import type { Track } from "../../library/track";
import { sessionFormat } from "../../playback/timing";
import type { PlaySpot } from "../../playback/session/what-next";
import {
  coachRows,
  coachText,
  completeFigures,
  plannedPlays,
  coverPosition,
  LAST_ROUTINE,
  nextLine,
  type CoachTextInput,
} from "./coach-text";
import { moveSlider, sliderValue } from "./coach-volume";

const track = (id: string) => ({ id, title: `Title ${id}`, durationSeconds: 90 }) as Track;
const [a, b, c] = [track("a"), track("b"), track("c")];

const spot = (t: Track, routine: number, round = 1, rounds = 2): PlaySpot => ({
  title: t.title,
  routine,
  count: 3,
  round,
  rounds,
});

function input(over: Partial<CoachTextInput> = {}): CoachTextInput {
  return {
    countdownActive: false,
    countdownRemaining: 0,
    sessionRemaining: 125,
    activeCount: 3,
    gapSeconds: 10,
    track: a,
    whatNext: { now: spot(a, 1), next: spot(b, 2) },
    elapsed: 0,
    length: 0,
    left: 0,
    ...over,
  };
}

describe("Coach View texts", () => {
  it("shows the routine's own clock, where the session stands and what plays next", () => {
    expect(coachText(input({ elapsed: 61, length: 86.5, left: 26 }))).toEqual({
      figure: "2:05",
      caption: "3 tracks + 10s gaps",
      title: "Title a",
      time: "01:01",
      duration: "1:27",
      left: "−00:26",
      position: "Routine 1 of 3",
      round: "Round 1 of 2",
      next: "Next: Title b",
    });
  });

  it("shows what comes next during a gap", () => {
    const text = coachText(
      input({
        countdownActive: true,
        countdownRemaining: 5,
        whatNext: { now: spot(c, 3), next: spot(a, 1, 2) },
      }),
    );
    expect([text.figure, text.caption, text.title, text.position, text.round, text.next]).toEqual([
      "5",
      "Next Track In",
      "Title a",
      "Routine 1 of 3",
      "Round 2 of 2",
      null,
    ]);
  });

  it.each<[string, PlaySpot, PlaySpot | null, string]>([
    ["the following routine", spot(a, 1), spot(b, 2), "Next: Title b"],
    ["a pair's second play", spot(a, 1), spot(a, 1), "Next: Title a again"],
    ["a new round", spot(c, 3), spot(a, 1, 2), "Next: Title a · Round 2"],
    ["after the last play", spot(c, 3, 2), null, LAST_ROUTINE],
  ])("names %s while a routine plays", (_name, now, next, line) => {
    expect(nextLine(now, next)).toBe(line);
  });

  it.each([
    [
      { title: "Title a", position: "Track 1 of 3", round: "Round 2 of 2" },
      "Track 1 of 3 · Round 2 of 2",
    ],
    [{ title: "Title b", position: "Track 2 of 3", round: null }, "Track 2 of 3"],
    [{ title: "End of Session", position: "", round: null }, ""],
  ])("the cover places %o as %s", (next, line) => {
    expect(coverPosition(next)).toBe(line);
  });

  it("reads like the rest of the session in a gap whose seconds are hidden", () => {
    const hidden = { countdownActive: true, countdownRemaining: 5, countdownShown: false };
    expect(coachText(input(hidden))).toEqual(coachText(input()));
  });

  it.each<[string, Partial<CoachTextInput>, Partial<ReturnType<typeof coachText>>]>([
    ["one track still says tracks", { activeCount: 1 }, { caption: "1 tracks + 10s gaps" }],
    [
      "no current track",
      { track: null, whatNext: { now: null, next: spot(a, 1) } },
      { title: "No Track Selected", position: "Upload tracks to begin", round: null, next: null },
    ],
    ["a length not yet known", { elapsed: 0 }, { time: "00:00", duration: null, left: null }],
    // One round still says so: the line stands where it stands in every session.
    [
      "a session of one round",
      { whatNext: { now: spot(a, 1, 1, 1), next: spot(b, 2, 1, 1) } },
      { round: "Round 1 of 1" },
    ],
    [
      "a gap before the end of the session",
      { countdownActive: true, countdownRemaining: 3, whatNext: { now: spot(c, 3), next: null } },
      { title: "End of Session", position: "", round: null },
    ],
  ])("%s", (_, over, expected) => {
    expect(coachText(input(over))).toMatchObject(expected);
  });

  it("lists every active track unrotated, with checks on finished ones other than the current", () => {
    const rows = coachRows([a, b, c], b, new Set(["a", "b"]), true);
    expect(rows.map((r) => [r.number, r.current, r.finished, r.pulsing])).toEqual([
      [1, false, true, false],
      [2, true, false, true],
      [3, false, false, false],
    ]);
  });

  // Four tracks, three rounds, back to back: 24 planned plays.
  it.each([
    {
      name: "a session played through",
      summary: { playedSeconds: 3725, plays: 24, skips: 0 },
      line: "All 4 tracks finished",
      detail: "24 played · 1h 0min planned",
    },
    {
      name: "half of it skipped",
      summary: { playedSeconds: 1830.5, plays: 12, skips: 12 },
      line: "12 played, 12 skipped",
      detail: "1h 0min planned",
    },
    {
      name: "plays never reached",
      summary: { playedSeconds: 600, plays: 5, skips: 1 },
      line: "5 played, 1 skipped, 18 not reached",
      detail: "1h 0min planned",
    },
    {
      name: "plays never reached, none skipped",
      summary: { playedSeconds: 1200, plays: 12, skips: 0 },
      line: "12 played, 0 skipped, 12 not reached",
      detail: "1h 0min planned",
    },
    {
      name: "a routine restarted by hand: more plays than planned",
      summary: { playedSeconds: 3800, plays: 25, skips: 0 },
      line: "All 4 tracks finished",
      detail: "25 played · 1h 0min planned",
    },
  ])("sums up $name: every planned play counted, the time beside its plan", (row) => {
    const result = completeFigures({
      trackCount: 4,
      repeats: 3,
      backToBack: true,
      plannedSeconds: 3600,
      summary: row.summary,
    });
    expect(result.line).toBe(row.line);
    expect(result.detail).toBe(row.detail);
    expect(result.figures).toEqual([
      { value: "4", caption: "Tracks" },
      { value: "3", caption: "Rounds" },
      { value: sessionFormat(row.summary.playedSeconds), caption: "Time" },
    ]);
  });

  it.each([
    ["one round, one play each", { trackCount: 2, repeats: 1, backToBack: false }, 2],
    ["two rounds back to back", { trackCount: 3, repeats: 2, backToBack: true }, 12],
    ["every track hidden", { trackCount: 0, repeats: 2, backToBack: true }, 0],
  ])("plans %s", (_, plan, plays) => {
    expect(plannedPlays(plan)).toBe(plays);
  });

  it("counts a hidden track nowhere: two plays of the two shown tracks are all of them", () => {
    const result = completeFigures({
      trackCount: 2,
      repeats: 1,
      backToBack: false,
      plannedSeconds: 20,
      summary: { playedSeconds: 20, plays: 2, skips: 0 },
    });
    expect(result.line).toBe("All 2 tracks finished");
  });
});

describe("Coach View volume slider", () => {
  it.each([
    [true, 70, 0],
    [false, 70, 70],
  ])("muted %s at %i shows %i", (muted, volume, shown) => {
    expect(sliderValue(muted, volume)).toBe(shown);
  });

  it.each([
    [0, []],
    [1, [false]],
    [55, [false]],
  ])("moving it to %i sets the volume and unmutes %j", (value, mutes) => {
    const engine = { setVolume: vi.fn(), setMuted: vi.fn() };
    moveSlider(engine, value);
    expect(engine.setVolume).toHaveBeenCalledWith(value);
    expect(engine.setMuted.mock.calls.map((call) => call[0])).toEqual(mutes);
  });
});
