import { afterEach, describe, expect, it, vi } from "vitest";
import { setupPlayback, type PlaybackHarness } from "../../testing/playback-fakes";
import { DEFAULT_SETTINGS, type PlayerSettings } from "../../playback/settings";
import {
  createSavedSettings,
  keepPreferences,
  readPreferences,
  restoreScreen,
} from "./kept-preferences";
import {
  DEFAULT_PREFERENCES,
  PREFERENCES_KEY,
  parsePreferences,
  serialisePreferences,
  type Preferences,
} from "./preferences";
import { createScreenPages } from "./screen-state";

// One page's screens and "Save Settings", as the player start makes them.
const pages = createScreenPages();
const savedSettings = createSavedSettings();
const { activePage, compactSection } = pages;

const stored = (record: unknown) => JSON.stringify(record);
const withSettings = (change: Partial<PlayerSettings>): Preferences => ({
  ...DEFAULT_PREFERENCES,
  settings: { ...DEFAULT_SETTINGS, ...change },
});

describe("reading the kept record", () => {
  it.each<[string, string | null, Preferences]>([
    ["nothing kept", null, DEFAULT_PREFERENCES],
    ["not JSON", "{settings: ", DEFAULT_PREFERENCES],
    ["not an object", stored([1, 2]), DEFAULT_PREFERENCES],
    ["null", "null", DEFAULT_PREFERENCES],
    ["an empty record", stored({}), DEFAULT_PREFERENCES],
    [
      "every field kept",
      stored({
        settings: {
          ...DEFAULT_SETTINGS,
          countdownSeconds: 0,
          gapSeconds: 25,
          autoplayNext: false,
          showCountdown: false,
        },
        volume: 35,
        page: "settings",
        section: "playlists",
      }),
      {
        settings: {
          ...DEFAULT_SETTINGS,
          countdownSeconds: 0,
          gapSeconds: 25,
          autoplayNext: false,
          showCountdown: false,
        },
        volume: 35,
        page: "settings",
        section: "playlists",
      },
    ],
    // One bad field falls back alone; its neighbours are kept.
    [
      "a gap out of range",
      stored({ settings: { gapSeconds: 125, backToBack: true } }),
      withSettings({ backToBack: true }),
    ],
    [
      "a gap at its top",
      stored({ settings: { gapSeconds: 120 } }),
      withSettings({ gapSeconds: 120 }),
    ],
    ["a negative countdown", stored({ settings: { countdownSeconds: -1 } }), DEFAULT_PREFERENCES],
    [
      "a countdown at 15",
      stored({ settings: { countdownSeconds: 15 } }),
      withSettings({ countdownSeconds: 15 }),
    ],
    ["a countdown at 16", stored({ settings: { countdownSeconds: 16 } }), DEFAULT_PREFERENCES],
    ["a fractional gap", stored({ settings: { gapSeconds: 2.5 } }), DEFAULT_PREFERENCES],
    ["a number as text", stored({ settings: { gapSeconds: "20" } }), DEFAULT_PREFERENCES],
    ["no rounds", stored({ settings: { playlistRepeats: 0 } }), DEFAULT_PREFERENCES],
    // The wide bottom bar's REPEAT PLAYLIST reaches 99.
    [
      "99 rounds",
      stored({ settings: { playlistRepeats: 99 } }),
      withSettings({ playlistRepeats: 99 }),
    ],
    ["100 rounds", stored({ settings: { playlistRepeats: 100 } }), DEFAULT_PREFERENCES],
    [
      "levelling off at the quietest target",
      stored({ settings: { levelLoudness: false, levelTargetLufs: -23 } }),
      withSettings({ levelLoudness: false, levelTargetLufs: -23 }),
    ],
    [
      "a target past the loudest",
      stored({ settings: { levelTargetLufs: -8 } }),
      DEFAULT_PREFERENCES,
    ],
    ["a positive target", stored({ settings: { levelTargetLufs: 16 } }), DEFAULT_PREFERENCES],
    // A record kept before the flash existed flashes; one that switched it off stays off.
    [
      "a record without the flash",
      stored({ settings: { showCountdown: false } }),
      withSettings({ showCountdown: false, flashBeats: true }),
    ],
    [
      "the flash off",
      stored({ settings: { flashBeats: false } }),
      withSettings({ flashBeats: false }),
    ],
    ["a switch as text", stored({ settings: { autoplayNext: "false" } }), DEFAULT_PREFERENCES],
    ["a switch as a number", stored({ settings: { showCountdown: 0 } }), DEFAULT_PREFERENCES],
    [
      "settings not an object",
      stored({ settings: "loud", volume: 40 }),
      { ...DEFAULT_PREFERENCES, volume: 40 },
    ],
    ["unknown fields", stored({ theme: "dark", settings: { colour: 1 } }), DEFAULT_PREFERENCES],
    ["a volume above 100", stored({ volume: 101 }), DEFAULT_PREFERENCES],
    ["a volume of 0", stored({ volume: 0 }), { ...DEFAULT_PREFERENCES, volume: 0 }],
    [
      "no volume: the kept default volume",
      stored({ settings: { defaultVolume: 60 } }),
      { ...withSettings({ defaultVolume: 60 }), volume: 60 },
    ],
    ["an unknown page", stored({ page: "coach", section: "queue" }), DEFAULT_PREFERENCES],
  ])("%s", (_name, text, expected) => {
    expect(parsePreferences(text)).toEqual(expected);
  });

  it("reads back what it wrote", () => {
    const record: Preferences = {
      settings: { ...DEFAULT_SETTINGS, playlistRepeats: 42, showSkipWarning: false },
      volume: 7,
      page: "playlists",
      section: "settings",
    };
    expect(parsePreferences(serialisePreferences(record))).toEqual(record);
  });
});

class MemoryStorage {
  readonly items = new Map<string, string>();
  writes = 0;
  failing = false;
  getItem(key: string): string | null {
    return this.items.get(key) ?? null;
  }
  setItem(key: string, value: string): void {
    if (this.failing) throw new Error("QuotaExceededError");
    this.writes++;
    this.items.set(key, value);
  }
}

describe("keeping the record across a start", () => {
  let players: PlaybackHarness[] = [];
  const stops: Array<() => void> = [];

  afterEach(() => {
    for (const stop of stops.splice(0)) stop();
    for (const player of players.splice(0)) player.dispose();
    activePage.value = "player";
    compactSection.value = "nowplaying";
    vi.restoreAllMocks();
  });

  /** A start as the page makes one: read, build the player from it, keep it. */
  function startWith(storage: MemoryStorage): PlaybackHarness {
    const kept = readPreferences(storage);
    const player = setupPlayback({ settings: kept.settings });
    player.engine.setVolume(kept.volume);
    restoreScreen(kept, pages);
    players.push(player);
    stops.push(keepPreferences(storage, player.core, pages, savedSettings));
    return player;
  }

  it("brings back the settings, their live values, the volume and the page", () => {
    const storage = new MemoryStorage();
    const first = startWith(storage);
    first.core.settings.toggleSetting("autoplayNext");
    first.core.settings.stepSetting("gapSeconds", 1);
    first.core.settings.setRepeats(30);
    first.core.settings.setBackToBack(true);
    first.core.settings.stepSetting("countdownSeconds", 1);
    first.engine.setVolume(35);
    activePage.value = "settings";
    compactSection.value = "playlists";
    const before = first.core.settings.settings.value;
    for (const stop of stops.splice(0)) stop();
    first.dispose();
    players = [];
    activePage.value = "player";
    compactSection.value = "nowplaying";

    const second = startWith(storage);
    expect(second.core.settings.settings.value).toEqual(before);
    expect(before).toMatchObject({ autoplayNext: false, gapSeconds: 15, playlistRepeats: 30 });
    const { gapSeconds, rounds, backToBack, volume } = second.state;
    expect([gapSeconds.value, rounds.value, backToBack.value, volume.value]).toEqual([
      15,
      30,
      true,
      35,
    ]);
    expect([activePage.value, compactSection.value]).toEqual(["settings", "playlists"]);
  });

  it("writes only when a kept value changes", () => {
    const storage = new MemoryStorage();
    const player = startWith(storage);
    const afterStart = storage.writes;
    player.element.currentTime = 12;
    player.element.emit("timeupdate");
    expect(storage.writes).toBe(afterStart);
    player.engine.setVolume(50);
    expect(storage.writes).toBe(afterStart + 1);
    expect(JSON.parse(storage.items.get(PREFERENCES_KEY)!).volume).toBe(50);
  });

  it("plays on when the storage refuses a write, and keeps trying", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const storage = new MemoryStorage();
    const player = startWith(storage);
    storage.failing = true;
    player.core.settings.toggleSetting("showCountdown");
    expect(player.core.settings.settings.value.showCountdown).toBe(false);
    storage.failing = false;
    player.engine.setVolume(20);
    expect(parsePreferences(storage.items.get(PREFERENCES_KEY)!).settings.showCountdown).toBe(
      false,
    );
  });

  it("starts on the defaults without any storage", () => {
    expect(readPreferences(null)).toEqual(DEFAULT_PREFERENCES);
    const player = setupPlayback();
    players.push(player);
    keepPreferences(null, player.core, pages, savedSettings)();
    expect(player.core.settings.settings.value).toEqual({
      ...DEFAULT_SETTINGS,
      countdownSeconds: 0,
    });
  });
});

describe('"Save Settings"', () => {
  const stops: Array<() => void> = [];
  afterEach(() => {
    for (const stop of stops.splice(0)) stop();
    vi.restoreAllMocks();
  });

  it.each([
    { case: "writes the record the screens show and says it is kept", failing: false, kept: true },
    { case: "says so when the storage refuses, never that it saved", failing: true, kept: false },
  ])("$case", ({ failing, kept }) => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const storage = new MemoryStorage();
    const player = setupPlayback();
    stops.push(() => player.dispose());
    stops.push(keepPreferences(storage, player.core, pages, savedSettings));
    player.core.settings.stepSetting("gapSeconds", 1);
    storage.items.clear(); // lost since, as a store wiped under the player
    storage.failing = failing;
    expect(savedSettings.saveNow()).toBe(kept);
    expect(readPreferences(storage).settings.gapSeconds).toBe(
      kept ? 15 : DEFAULT_SETTINGS.gapSeconds,
    );
  });

  it("keeps nothing where there is no storage, and says so", () => {
    const player = setupPlayback();
    stops.push(() => player.dispose());
    stops.push(keepPreferences(null, player.core, pages, savedSettings));
    expect(savedSettings.saveNow()).toBe(false);
  });
});
