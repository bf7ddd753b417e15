import { describe, expect, it, vi } from "vitest";
import type { Track } from "../../library/track";
import {
  coachRows,
  coachText,
  completeFigures,
  coverPosition,
  type CoachTextInput,
} from "./coach-text";
import { moveSlider, sliderValue } from "./coach-volume";

const track = (id: string) => ({ id, title: `Title ${id}`, durationSeconds: 90 }) as Track;
const [a, b, c] = [track("a"), track("b"), track("c")];

function input(over: Partial<CoachTextInput> = {}): CoachTextInput {
  return {
    countdownActive: false,
    countdownRemaining: 0,
    sessionRemaining: 125,
    activeCount: 3,
    gapSeconds: 10,
    track: a,
    upNext: { title: "Title b", position: "Track 2 of 3", round: "Round 1 of 2" },
    positionLine: "Track 1 of 3",
    roundLine: "Round 1 of 2",
    position: 0,
    duration: 0,
    isPlaying: false,
    ...over,
  };
}

describe("Coach View texts", () => {
  it("shows the session outside a gap", () => {
    expect(coachText(input({ position: 61.9, duration: 90 }))).toEqual({
      figure: "2:05",
      caption: "3 tracks + 10s gaps",
      title: "Title a",
      time: "01:01",
      duration: "1:30",
      position: "Track 1 of 3",
      round: "Round 1 of 2",
    });
  });

  it("shows what comes next during a gap", () => {
    const text = coachText(
      input({
        countdownActive: true,
        countdownRemaining: 5,
        upNext: { title: "Title a", position: "Track 1 of 3", round: "Round 2 of 2" },
      }),
    );
    expect([text.figure, text.caption, text.title, text.position, text.round]).toEqual([
      "5",
      "Next Track In",
      "Title a",
      "Track 1 of 3",
      "Round 2 of 2",
    ]);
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
      { track: null, positionLine: null },
      { title: "No Track Selected", position: "Upload tracks to begin" },
    ],
    ["playing at zero", { isPlaying: true }, { time: "00:00", duration: null }],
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

  it("gives the plan's figures: tracks of the whole queue, live rounds, planned time", () => {
    expect(completeFigures(5, 3, 3725)).toEqual({
      line: "All 5 tracks finished",
      figures: [
        { value: "5", caption: "Tracks" },
        { value: "3", caption: "Rounds" },
        { value: "1h 2min", caption: "Time" },
      ],
    });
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
