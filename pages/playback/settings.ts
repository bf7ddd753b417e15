// The player's settings record. It starts from the defaults or from the record an earlier start
// left; the session reads it at the moment it matters, and a new default volume sets the volume.
import { computed, signal, type ReadonlySignal } from "@preact/signals-core";
import type { SessionSettings } from "./session/session-snapshot";
import { DEFAULT_TARGET_LUFS } from "./element/levelling";
import { DEFAULT_GAP_SECONDS, DEFAULT_REPEATS, DEFAULT_VOLUME } from "./engine-state";

export interface PlayerSettings {
  defaultVolume: number;
  countdownSeconds: number;
  gapSeconds: number;
  playlistRepeats: number;
  backToBack: boolean;
  autoplayNext: boolean;
  showCountdown: boolean;
  /** The Coach View flashes on each of the gap's three beeps. */
  flashBeats: boolean;
  showPauseWarning: boolean;
  showSkipWarning: boolean;
  levelLoudness: boolean;
  /** The loudness every track is brought to, LUFS. */
  levelTargetLufs: number;
}

export const DEFAULT_SETTINGS: Readonly<PlayerSettings> = {
  defaultVolume: DEFAULT_VOLUME,
  countdownSeconds: 3,
  gapSeconds: DEFAULT_GAP_SECONDS,
  playlistRepeats: DEFAULT_REPEATS,
  backToBack: false,
  autoplayNext: true,
  showCountdown: true,
  flashBeats: true,
  showPauseWarning: true,
  showSkipWarning: true,
  levelLoudness: true,
  levelTargetLufs: DEFAULT_TARGET_LUFS,
};

export type NumericSetting =
  "defaultVolume" | "countdownSeconds" | "gapSeconds" | "playlistRepeats" | "levelTargetLufs";
export type ToggleSetting = Exclude<keyof PlayerSettings, NumericSetting>;

/** What the settings steppers write. */
export const SETTING_RANGES: Readonly<
  Record<NumericSetting, { min: number; max: number; step: number }>
> = {
  defaultVolume: { min: 0, max: 100, step: 5 },
  countdownSeconds: { min: 0, max: 15, step: 1 },
  gapSeconds: { min: 0, max: 120, step: 5 },
  playlistRepeats: { min: 1, max: 20, step: 1 },
  levelTargetLufs: { min: -23, max: -9, step: 1 },
};

type Update<T> = T | ((current: T) => T);

export interface SettingsStore {
  settings: ReadonlySignal<PlayerSettings>;
  updateSetting<K extends keyof PlayerSettings>(key: K, value: PlayerSettings[K]): void;
  /** Stepper minus or plus: one step, held within the range (a value above it only goes down). */
  stepSetting(key: NumericSetting, direction: -1 | 1): void;
  toggleSetting(key: ToggleSetting): void;
  setGap(update: Update<number>): void;
  setRepeats(update: Update<number>): void;
  setBackToBack(update: Update<boolean>): void;
}

/** What of the record the session follows. */
export function sessionSettingsOf(
  settings: ReadonlySignal<PlayerSettings>,
): ReadonlySignal<SessionSettings> {
  return computed(() => {
    const record = settings.value;
    return {
      gapSeconds: record.gapSeconds,
      rounds: record.playlistRepeats,
      backToBack: record.backToBack,
      autoplayNext: record.autoplayNext,
      countdownSeconds: record.countdownSeconds,
    };
  });
}

export function createSettingsStore(
  initial: Readonly<PlayerSettings> = DEFAULT_SETTINGS,
  /** A new default volume is the volume from then on. */
  setVolume: (percent: number) => void = () => {},
): SettingsStore {
  const settings = signal<PlayerSettings>({ ...initial }, { name: "playerSettings" });

  function write<K extends keyof PlayerSettings>(key: K, value: PlayerSettings[K]): void {
    settings.value = { ...settings.value, [key]: value };
  }

  function updateSetting<K extends keyof PlayerSettings>(key: K, value: PlayerSettings[K]): void {
    switch (key) {
      case "gapSeconds":
        return setGap(value as number);
      case "playlistRepeats":
        return setRepeats(value as number);
      case "backToBack":
        return setBackToBack(value as boolean);
    }
    if (key === "defaultVolume" && !Number.isFinite(value as number)) return;
    write(key, value);
    if (key === "defaultVolume") setVolume(value as number);
  }

  // Live values that cannot be played (a negative or fractional gap, no rounds) are never written.
  function setGap(update: Update<number>): void {
    const next = typeof update === "function" ? update(settings.value.gapSeconds) : update;
    if (!Number.isFinite(next)) return;
    const gap = Math.max(0, Math.round(next));
    write("gapSeconds", gap);
  }

  function setRepeats(update: Update<number>): void {
    const next = typeof update === "function" ? update(settings.value.playlistRepeats) : update;
    if (!Number.isFinite(next)) return;
    const repeats = Math.max(1, Math.round(next));
    write("playlistRepeats", repeats);
  }

  function setBackToBack(update: Update<boolean>): void {
    const next = typeof update === "function" ? update(settings.value.backToBack) : update;
    write("backToBack", next);
  }

  return {
    settings,
    updateSetting,
    stepSetting(key, direction) {
      const { min, max, step } = SETTING_RANGES[key];
      const value = settings.value[key];
      updateSetting(key, direction < 0 ? Math.max(min, value - step) : Math.min(max, value + step));
    },
    toggleSetting(key) {
      updateSetting(key, !settings.value[key]);
    },
    setGap,
    setRepeats,
    setBackToBack,
  };
}
