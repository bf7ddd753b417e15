// Keeps the preferences record in the page's local storage: read once before the player starts,
// written again whenever one of its values changes. Storage that cannot be used leaves the
// player on its defaults; it never stops the player.
import { effect, untracked } from "@preact/signals-core";
import type { PlayerCore } from "../../playback/player-core";
import {
  PREFERENCES_KEY,
  parsePreferences,
  serialisePreferences,
  type Preferences,
} from "./preferences";
import type { ScreenPages } from "./screen-state";

export type PreferenceStorage = Pick<Storage, "getItem" | "setItem">;

/** The window's local storage, or null where the page may not use it. */
export function localPreferenceStorage(win: Window): PreferenceStorage | null {
  try {
    return win.localStorage;
  } catch {
    return null;
  }
}

export function readPreferences(storage: PreferenceStorage | null): Preferences {
  let text: string | null = null;
  try {
    text = storage?.getItem(PREFERENCES_KEY) ?? null;
  } catch (error) {
    console.error("Failed to read the kept settings:", error);
  }
  return parsePreferences(text);
}

/** Shows the page and the tab the coach last had. */
export function restoreScreen(preferences: Preferences, pages: ScreenPages): void {
  pages.activePage.value = preferences.page;
  pages.compactSection.value = preferences.section;
}

/**
 * "Save Settings": writes the record now, and is true once the storage holds exactly what the
 * screens show. Every change is already written as it happens; the press makes sure of it. False
 * while no record is kept (no storage) or when the storage refuses.
 */
export interface SavedSettings {
  saveNow(): boolean;
}

/** The page's "Save Settings", which does nothing until the record is kept. */
export function createSavedSettings(): SavedSettings {
  return { saveNow: () => false };
}

/** Writes the record on every change of a value it holds; returns the stop. */
export function keepPreferences(
  storage: PreferenceStorage | null,
  core: Pick<PlayerCore, "settings" | "engine">,
  pages: Pick<ScreenPages, "activePage" | "compactSection">,
  savedSettings: SavedSettings,
): () => void {
  if (!storage) return () => {};
  let written: string | null = null;
  const record = () =>
    serialisePreferences({
      settings: core.settings.settings.value,
      volume: core.engine.state.volume.value,
      page: pages.activePage.value,
      section: pages.compactSection.value,
    });
  const write = (text: string): boolean => {
    try {
      storage.setItem(PREFERENCES_KEY, text);
      written = text;
      return storage.getItem(PREFERENCES_KEY) === text;
    } catch (error) {
      console.error("Failed to keep the settings:", error);
      return false;
    }
  };
  const stop = effect(() => {
    const text = record();
    if (text !== written) write(text);
  });
  const saveNow = () => write(untracked(record));
  savedSettings.saveNow = saveNow;
  return () => {
    stop();
    if (savedSettings.saveNow === saveNow) savedSettings.saveNow = () => false;
  };
}
