// The gap between two plays: the countdown the screens show, the three rising beeps near its end,
// and the pending step that runs at zero. Only cancel stops it before then.
import { batch } from "@preact/signals-core";
import { BEEP_LENGTH_MS, createBeeper, type BeepAudioContext } from "./beeps";
import type { Clock } from "./clock";
import { createCountdownTimer } from "./countdown";
import type { EngineState, PendingStep } from "./engine-state";

const BEEP_TONES = [
  { value: 3, frequency: 660 },
  { value: 2, frequency: 880 },
  { value: 1, frequency: 1100 },
] as const;
// The tones are placed on the audio clock two seconds ahead, leaving time to resume the context.
const BEEP_ARM_VALUE = 5;
// The audio clock's wake-up is set for zero; it may land a render quantum or two before the page's
// clock reads zero, and then counts as on it.
const ZERO_ALARM_EARLY_MS = 8;

export interface GapCountdownOptions {
  state: EngineState;
  clock: Clock;
  createAudioContext: () => BeepAudioContext | null;
  /** Called as a gap begins; the music is no longer meant to be playing. */
  onGapStart(): void;
  runStep(step: PendingStep): void;
}

export interface GapCountdown {
  /**
   * Runs the step after `seconds` (the live gap unless given), or at once after none, counted
   * from `startedAt` on the clock (now unless given).
   */
  start(step: PendingStep, seconds?: number, startedAt?: number): void;
  /** Stops the countdown and drops its step and its tones. */
  cancel(): void;
  /** Readies the beeps' audio context during a press. */
  prepareBeeps(): void;
  /** The beeps' level, 0..1, for a fade of all sound. */
  setBeepLevel(level: number): void;
}

export function createGapCountdown(options: GapCountdownOptions): GapCountdown {
  const { state, clock } = options;
  const countdown = createCountdownTimer(clock);
  const beeper = createBeeper(options.createAudioContext, clock);
  let silenceBeeps: (() => void) | null = null;
  let cancelZeroAlarm: (() => void) | null = null;

  function dropZeroAlarm(): void {
    cancelZeroAlarm?.();
    cancelZeroAlarm = null;
  }

  function stop(): void {
    countdown.stop();
    dropZeroAlarm();
    silenceBeeps?.();
    silenceBeeps = null;
  }

  function show(value: number): void {
    state.countdownRemaining.value = value;
    if (value <= BEEP_ARM_VALUE && silenceBeeps === null) {
      const beeps = BEEP_TONES.filter((tone) => tone.value <= value).map((tone) => {
        const at = countdown.timeOfValue(tone.value) ?? clock.now();
        return { frequency: tone.frequency, at, until: at + 1000 };
      });
      silenceBeeps = beeper.schedule(beeps, BEEP_LENGTH_MS);
    }
    if (value >= 1 && value <= 3 && value !== state.lastBeepValue.value) {
      state.lastBeepValue.value = value;
    }
  }

  function clearState(): void {
    batch(() => {
      state.pendingStep.value = null;
      state.countdownActive.value = false;
      state.countdownRemaining.value = 0;
      state.lastBeepValue.value = -1;
    });
  }

  function reachZero(): void {
    const step = state.pendingStep.value;
    // The tones have all sounded by now.
    silenceBeeps = null;
    dropZeroAlarm();
    clearState();
    if (step) options.runStep(step);
  }

  return {
    start(step, seconds, startedAt) {
      // A new gap replaces one still running from an earlier play.
      stop();
      const raw = seconds ?? state.liveGapSeconds.value;
      const gap = Number.isFinite(raw) && raw > 0 ? Math.floor(raw) : 0;
      if (gap === 0) {
        clearState();
        options.runStep(step);
        return;
      }
      batch(() => {
        options.onGapStart();
        state.countdownActive.value = true;
        state.countdownRemaining.value = gap;
        state.lastBeepValue.value = -1;
        state.pendingStep.value = step;
      });
      countdown.start(gap, { onValue: show, onZero: reachZero }, startedAt);
      // A hidden window's timers may fire a second late; the next play must not.
      const zeroAt = countdown.timeOfValue(0);
      if (zeroAt !== null) {
        cancelZeroAlarm = beeper.alarm(zeroAt, () => countdown.wake(ZERO_ALARM_EARLY_MS));
      }
    },
    cancel() {
      stop();
      clearState();
    },
    prepareBeeps: () => beeper.prepare(),
    setBeepLevel: (level) => beeper.setLevel(level),
  };
}
