import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { timerUrl } from "../../library/timer-fields";
import type { Beep, Beeper } from "../countdown/beeps";
import type { Clock } from "../clock";
import { CALL_FREQUENCY, CLOSING_FREQUENCY, createTimerElement, timerTones } from "./timer-element";

describe("the tones still due of a timer's play", () => {
  const beam = { seconds: 90, calls: [10], closing: true };
  const fall = { seconds: 30, calls: [20, 10], closing: true };
  it.each([
    ["beam from its start", beam, 0, [80_000, 80_250], [90_000]],
    ["beam just before its warning", beam, 79.9, [100, 350], [10_100]],
    ["beam just after its warning", beam, 80.1, [], [9_900]],
    ["fall clock from its start", fall, 0, [10_000, 10_250, 20_000, 20_250], [30_000]],
    ["at its end nothing is due", fall, 30, [], []],
    ["no closing signal", { ...fall, closing: false }, 0, [10_000, 10_250, 20_000, 20_250], []],
  ])("%s", (_case, spec, position, calls, closing) => {
    const tones = timerTones(spec, position, 1_000);
    const offsets = (list: Beep[]) => list.map((tone) => Math.round(tone.at - 1_000));
    expect(offsets(tones.calls)).toEqual(calls);
    expect(offsets(tones.closing)).toEqual(closing);
    expect(tones.calls.every((tone) => tone.frequency === CALL_FREQUENCY)).toBe(true);
    expect(tones.closing.every((tone) => tone.frequency === CLOSING_FREQUENCY)).toBe(true);
  });
});

describe("the timer's clock answers as an element does", () => {
  const clock: Clock = {
    now: () => performance.now(),
    setTimeout: (run, ms) => setTimeout(run, ms),
    clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
  };
  const placed: Beep[][] = [];
  const beeper: Beeper = {
    prepare: () => {},
    schedule: (beeps) => {
      placed.push([...beeps]);
      return () => placed.splice(placed.indexOf(beeps as Beep[]), 1);
    },
    alarm: () => () => {},
    setLevel: () => {},
  };
  beforeEach(() => {
    vi.useFakeTimers();
    placed.length = 0;
  });
  afterEach(() => vi.useRealTimers());

  it("reports its time, ends once with a pause before the end, and plays again from its start", async () => {
    const element = createTimerElement(clock, beeper);
    const events: string[] = [];
    for (const type of ["loadedmetadata", "play", "pause", "ended"]) {
      element.addEventListener(type, () => events.push(type));
    }
    element.src = timerUrl("t", { seconds: 30, calls: [10], closing: true });
    await vi.advanceTimersByTimeAsync(0);
    expect(element.duration).toBe(30);
    await element.play();
    await vi.advanceTimersByTimeAsync(12_000);
    expect(element.currentTime).toBeCloseTo(12, 5);
    element.currentTime = 25;
    await vi.advanceTimersByTimeAsync(4_900);
    expect(element.ended).toBe(false);
    await vi.advanceTimersByTimeAsync(200);
    expect(element.ended).toBe(true);
    expect(element.paused).toBe(true);
    expect(element.currentTime).toBe(30);
    expect(events).toEqual(["loadedmetadata", "play", "pause", "ended"]);
    await element.play();
    expect(element.currentTime).toBe(0);
  });

  it("a source that is no timer refuses to play", async () => {
    const element = createTimerElement(clock, beeper);
    element.src = "blob:rivo/a";
    await expect(element.play()).rejects.toThrow();
    expect(element.paused).toBe(true);
  });
});
