// The countdown between two plays as it sounds and shows: the seconds the screens show, the three
// rising beeps near its end, and the call at zero. Only cancel stops it before then.
import { batch, signal, type ReadonlySignal } from "@preact/signals-core";
import { BEEP_LENGTH_MS, createBeeper, type BeepAudioContext } from "./beeps";
import type { Clock } from "../clock";
import { createCountdownTimer } from "./countdown";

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
// However slow a start was, the countdown's last second still shows whole.
const MAX_LEAD_MS = 200;

export interface GapCountdownOptions {
  clock: Clock;
  createAudioContext: () => BeepAudioContext | null;
  /** The countdown reached zero. */
  onZero(): void;
  /**
   * How long before zero the next play must be asked for to be heard at zero (the time a
   * routine's start takes to reach the speaker); 0 when not known.
   */
  startLeadMs?: () => number;
}

export interface GapCountdown {
  /** Seconds left, as the screens show them; 0 while none runs. */
  readonly remaining: ReadonlySignal<number>;
  /** The last of 3, 2, 1 shown; -1 before them and while none runs. */
  readonly lastBeep: ReadonlySignal<number>;
  /** Counts `seconds` down from `startedAt` on the clock (now unless given). */
  start(seconds: number, startedAt?: number): void;
  /** Stops the countdown and its tones. */
  cancel(): void;
  /** Stops the countdown's clock and tones; the number stays shown until it starts again. */
  hold(): void;
  /** Readies the beeps' audio context during a press. */
  prepareBeeps(): void;
  /** The beeps' level, 0..1, for a fade of all sound. */
  setBeepLevel(level: number): void;
}

export function createGapCountdown(options: GapCountdownOptions): GapCountdown {
  const { clock } = options;
  const startLead = () => {
    const lead = options.startLeadMs?.() ?? 0;
    return Number.isFinite(lead) ? Math.min(MAX_LEAD_MS, Math.max(0, lead)) : 0;
  };
  const countdown = createCountdownTimer(clock);
  const beeper = createBeeper(options.createAudioContext, clock);
  const remaining = signal(0, { name: "countdownRemaining" });
  const lastBeep = signal(-1, { name: "lastBeepValue" });
  let silenceBeeps: (() => void) | null = null;
  let cancelZeroAlarm: (() => void) | null = null;
  let zeroTimer: unknown = null;
  let armedLead = 0;

  function dropZeroAlarm(): void {
    cancelZeroAlarm?.();
    cancelZeroAlarm = null;
    if (zeroTimer !== null) clock.clearTimeout(zeroTimer);
    zeroTimer = null;
  }

  function stop(): void {
    countdown.stop();
    dropZeroAlarm();
    silenceBeeps?.();
    silenceBeeps = null;
  }

  /**
   * Wakes the countdown at zero by the audio clock too: a hidden window's timers may fire a
   * second late, the next play must not. The play is asked for its start's lead before zero, so
   * it is heard at zero; the lead is read again each second, as the gap's load teaches it.
   */
  function armZero(): void {
    const zeroAt = countdown.timeOfValue(0);
    if (zeroAt === null) return;
    const lead = startLead();
    if (cancelZeroAlarm !== null && lead === armedLead) return;
    dropZeroAlarm();
    armedLead = lead;
    const askAt = zeroAt - lead;
    cancelZeroAlarm = beeper.alarm(askAt, () => countdown.wake(lead + ZERO_ALARM_EARLY_MS));
    if (lead > 0) {
      zeroTimer = clock.setTimeout(
        () => {
          zeroTimer = null;
          countdown.wake(lead);
        },
        Math.max(0, askAt - clock.now()),
      );
    }
  }

  function show(value: number): void {
    remaining.value = value;
    armZero();
    if (value <= BEEP_ARM_VALUE && silenceBeeps === null) {
      const beeps = BEEP_TONES.filter((tone) => tone.value <= value).map((tone) => {
        const at = countdown.timeOfValue(tone.value) ?? clock.now();
        return { frequency: tone.frequency, at, until: at + 1000 };
      });
      silenceBeeps = beeper.schedule(beeps, BEEP_LENGTH_MS);
    }
    if (value >= 1 && value <= 3 && value !== lastBeep.value) lastBeep.value = value;
  }

  function clear(): void {
    batch(() => {
      remaining.value = 0;
      lastBeep.value = -1;
    });
  }

  function reachZero(): void {
    // The tones have all sounded by now.
    silenceBeeps = null;
    dropZeroAlarm();
    // The screens see the countdown gone and its play begun at once.
    batch(() => {
      clear();
      options.onZero();
    });
  }

  return {
    remaining,
    lastBeep,
    start(seconds, startedAt) {
      // A new countdown replaces one still running from an earlier play.
      stop();
      batch(() => {
        remaining.value = seconds;
        lastBeep.value = -1;
      });
      countdown.start(seconds, { onValue: show, onZero: reachZero }, startedAt);
      armZero();
    },
    cancel() {
      stop();
      clear();
    },
    hold: stop,
    prepareBeeps: () => beeper.prepare(),
    setBeepLevel: (level) => beeper.setLevel(level),
  };
}
