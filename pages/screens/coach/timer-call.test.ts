import { describe, expect, it } from "vitest";
import { timerCallAt } from "./timer-call";

const beam = { timerSeconds: 90, timerCalls: [10] };
const fall = { timerSeconds: 30, timerCalls: [20, 10] };
// Calls closer together than the time a call is shown: the later one takes over.
const close = { timerSeconds: 30, timerCalls: [12, 10] };

describe("the call a timer shows", () => {
  it.each([
    ["music has no calls", {}, 40, null],
    ["beam before its warning", beam, 79.9, null],
    ["beam at its warning", beam, 80, "10 s left"],
    ["beam just before the warning leaves", beam, 84.9, "10 s left"],
    ["beam once it has gone", beam, 85, null],
    ["beam at its limit", beam, 90, "Time"],
    ["fall clock at its first call", fall, 10, "20 s left"],
    ["fall clock between its calls", fall, 15, null],
    ["fall clock at its second call", fall, 20, "10 s left"],
    ["a later call takes over an earlier one", close, 20.5, "10 s left"],
    ["a damaged position shows nothing", beam, Number.NaN, null],
  ])("%s", (_case, track, elapsed, text) => {
    expect(timerCallAt(track, elapsed)?.text ?? null).toBe(text);
  });
});
