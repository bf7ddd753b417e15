// What the player keeps between starts besides its music: the settings, the volume and the page
// the coach last looked at. One small record; whatever of it is damaged, unknown or missing
// falls back to its default on its own, so one bad field never costs the others.
import { DEFAULT_SETTINGS, SETTING_RANGES, type PlayerSettings } from "../../playback/settings";
import type { ActivePage, CompactSection } from "./screen-state";

export const PREFERENCES_KEY = "rivo-player-preferences";

export interface Preferences {
  settings: PlayerSettings;
  /** The live volume in percent, which the volume box and the Coach View's slider move. */
  volume: number;
  page: ActivePage;
  section: CompactSection;
}

export const DEFAULT_PREFERENCES: Readonly<Preferences> = {
  settings: DEFAULT_SETTINGS,
  volume: DEFAULT_SETTINGS.defaultVolume,
  page: "player",
  section: "nowplaying",
};

// The wide bottom bar's "REPEAT PLAYLIST" goes past the settings stepper's 20.
const KEPT_RANGES: Record<keyof typeof SETTING_RANGES, { min: number; max: number }> = {
  ...SETTING_RANGES,
  playlistRepeats: { min: SETTING_RANGES.playlistRepeats.min, max: 99 },
};
const VOLUME_RANGE = { min: 0, max: 100 };
const PAGES: readonly ActivePage[] = ["player", "playlists", "settings"];
const SECTIONS: readonly CompactSection[] = ["nowplaying", "playlists", "settings"];

type Fields = Record<string, unknown>;

const isFields = (value: unknown): value is Fields =>
  typeof value === "object" && value !== null && !Array.isArray(value);

function wholeIn(value: unknown, range: { min: number; max: number }, fallback: number): number {
  return typeof value === "number" &&
    Number.isInteger(value) &&
    value >= range.min &&
    value <= range.max
    ? value
    : fallback;
}

function oneOf<T extends string>(value: unknown, allowed: readonly T[], fallback: T): T {
  return allowed.includes(value as T) ? (value as T) : fallback;
}

function readSettings(stored: unknown): PlayerSettings {
  const fields = isFields(stored) ? stored : {};
  const settings = { ...DEFAULT_SETTINGS };
  for (const key of Object.keys(DEFAULT_SETTINGS) as Array<keyof PlayerSettings>) {
    const value = fields[key];
    if (key in KEPT_RANGES) {
      const numeric = key as keyof typeof KEPT_RANGES;
      settings[numeric] = wholeIn(value, KEPT_RANGES[numeric], DEFAULT_SETTINGS[numeric]);
    } else if (typeof value === "boolean") {
      (settings as Record<string, unknown>)[key] = value;
    }
  }
  return settings;
}

/** The record as stored (or null when there is none), read field by field. */
export function parsePreferences(text: string | null): Preferences {
  let stored: unknown = null;
  if (text !== null) {
    try {
      stored = JSON.parse(text);
    } catch {
      stored = null;
    }
  }
  const fields = isFields(stored) ? stored : {};
  const settings = readSettings(fields.settings);
  return {
    settings,
    // Without a volume of its own the player starts at the default volume.
    volume: wholeIn(fields.volume, VOLUME_RANGE, settings.defaultVolume),
    page: oneOf(fields.page, PAGES, DEFAULT_PREFERENCES.page),
    section: oneOf(fields.section, SECTIONS, DEFAULT_PREFERENCES.section),
  };
}

export function serialisePreferences(preferences: Preferences): string {
  const { settings, volume, page, section } = preferences;
  return JSON.stringify({ settings, volume, page, section });
}
