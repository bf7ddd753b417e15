import { afterEach, describe, expect, it, vi } from "vitest";
import type { RoutineFields } from "../library/routine";
import { makeTrack, setupPlayback, type PlaybackHarness } from "../testing/playback-fakes";
import { sessionRemaining, sessionTotal } from "./timing";

const routine = (id: string, seconds: number, fields: RoutineFields = {}) => ({
  ...makeTrack(id, seconds),
  ...fields,
});

describe("session totals count each routine as it plays: trimmed, at its tempo", () => {
  // A: 60 s plain; B: 90 s trimmed to 10..70 (60 s); C: 30 s at +20 % (25 s).
  const active = [
    routine("A", 60),
    routine("B", 90, { startSeconds: 10, endSeconds: 70 }),
    routine("C", 30, { tempoPercent: 20 }),
  ];
  it.each([
    { name: "one round, 10 s gaps", repeats: 1, backToBack: false, total: 60 + 60 + 25 + 2 * 10 },
    { name: "two rounds", repeats: 2, backToBack: false, total: 2 * 145 + 5 * 10 },
    { name: "back-to-back", repeats: 1, backToBack: true, total: 2 * 145 + 5 * 10 },
    {
      name: "a slowed, trimmed routine alone: 40 s of file at -20 % is 50 s",
      repeats: 1,
      backToBack: false,
      total: 50,
      only: [routine("D", 60, { startSeconds: 5, endSeconds: 45, tempoPercent: -20 })],
    },
  ])("$name", ({ repeats, backToBack, total, only }) => {
    expect(
      sessionTotal({ active: only ?? active, repeats, backToBack, gapSeconds: 10 }),
    ).toBeCloseTo(total, 6);
  });

  it.each([
    // In B (index 1), the file at 40 s: 30 s of the routine heard, 30 s left of it.
    { position: 10, left: 60 + 25 + 10 },
    { position: 40, left: 30 + 25 + 10 },
    { position: 70, left: 25 + 10 },
  ])("remaining with routine B heard up to $position s of its file", ({ position, left }) => {
    const plan = { active, repeats: 1, backToBack: false, gapSeconds: 10 };
    const heard = position - 10;
    const remaining = sessionRemaining(plan, {
      round: 1,
      activeIndex: 1,
      currentDurationSeconds: 60,
      secondPlayDone: false,
      position: heard,
      intoNewRound: false,
    });
    expect(remaining).toBeCloseTo(left, 6);
  });
});

describe("the session's live figures", () => {
  let h: PlaybackHarness;
  afterEach(() => {
    h.dispose();
    vi.useRealTimers();
  });

  it("follow the playing routine's file position through its start point and tempo", async () => {
    vi.useFakeTimers();
    h = setupPlayback();
    h.store.setQueue([
      routine("A", 10, { startSeconds: 2, endSeconds: 5, tempoPercent: 0 }),
      routine("B", 20, { tempoPercent: -20 }),
    ]);
    h.core.settings.setGap(4);
    const timing = h.core.timing;
    // 3 s + 4 s gap + 25 s.
    expect(timing.sessionTotal.value).toBe(32);
    expect(timing.activeTotal.value).toBe(28);
    await h.engine.send({ type: "start" });
    expect(timing.sessionRemaining.value).toBe(32);
    h.element.currentTime = 4;
    h.element.emit("timeupdate");
    expect(timing.sessionRemaining.value).toBe(30);
    // A's own clock: 2 s heard of its 3 s.
    expect([timing.routineElapsed.value, timing.routineLength.value]).toEqual([2, 3]);
    expect(timing.routineLeft.value).toBe(1);
  });
});
