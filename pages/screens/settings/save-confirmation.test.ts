import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Clock } from "../../playback/clock";
import { createSaveConfirmation, SAVED_SHOWN_MS, type SaveConfirmation } from "./save-confirmation";

let confirmation: SaveConfirmation;

beforeEach(() => {
  vi.useFakeTimers();
  const clock: Clock = {
    now: () => performance.now(),
    setTimeout: (run, ms) => setTimeout(run, ms),
    clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
  };
  confirmation = createSaveConfirmation(clock);
});

afterEach(() => {
  confirmation.dispose();
  vi.useRealTimers();
});

describe("the Saved confirmation", () => {
  it.each([
    // presses at these times, then whether it shows at `at`
    { presses: [], at: 0, shown: false },
    { presses: [0], at: 0, shown: true },
    { presses: [0], at: SAVED_SHOWN_MS - 1, shown: true },
    { presses: [0], at: SAVED_SHOWN_MS, shown: false },
    // A second press keeps it for the full time from that press.
    { presses: [0, 1500], at: SAVED_SHOWN_MS + 1000, shown: true },
    { presses: [0, 1500], at: SAVED_SHOWN_MS + 1500, shown: false },
  ])("presses $presses: at $at ms shown $shown", async ({ presses, at, shown }) => {
    let now = 0;
    for (const press of presses) {
      await vi.advanceTimersByTimeAsync(press - now);
      now = press;
      confirmation.confirm();
    }
    await vi.advanceTimersByTimeAsync(at - now);
    expect(confirmation.shown.value).toBe(shown);
  });
});

describe("what the confirmation says", () => {
  it.each([
    [true, true],
    [false, false],
  ])("after a press that was kept: %s, it says kept: %s", (pressKept, said) => {
    confirmation.confirm(pressKept);
    expect(confirmation.shown.value).toBe(true);
    expect(confirmation.kept.value).toBe(said);
  });
});
