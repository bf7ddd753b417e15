import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { setupPlayback, type PlaybackHarness } from "../testing/playback-fakes";
import { DEFAULT_SETTINGS, type NumericSetting, type SettingsStore } from "./settings";

let h: PlaybackHarness;
let store: SettingsStore;

beforeEach(() => {
  h = setupPlayback({ settings: { countdownSeconds: DEFAULT_SETTINGS.countdownSeconds } });
  store = h.core.settings;
});

afterEach(() => h.dispose());

describe("settings record", () => {
  it("starts from its defaults, equal to the live values", () => {
    expect(store.settings.value).toEqual({
      defaultVolume: 80,
      countdownSeconds: 3,
      gapSeconds: 10,
      playlistRepeats: 1,
      backToBack: false,
      autoplayNext: true,
      showCountdown: true,
      flashBeats: true,
      showPauseWarning: true,
      showSkipWarning: true,
      levelLoudness: true,
      levelTargetLufs: -16,
    });
    const { volume, gapSeconds, rounds, backToBack } = h.state;
    expect([volume.value, gapSeconds.value, rounds.value, backToBack.value]).toEqual([
      80,
      10,
      1,
      false,
    ]);
  });

  it.each<{
    key: NumericSetting;
    from: number;
    presses: Array<-1 | 1>;
    to: number;
  }>([
    { key: "defaultVolume", from: 100, presses: [1], to: 100 },
    { key: "defaultVolume", from: 0, presses: [-1], to: 0 },
    { key: "defaultVolume", from: 80, presses: [-1, -1], to: 70 },
    { key: "gapSeconds", from: 10, presses: [1], to: 15 },
    { key: "gapSeconds", from: 120, presses: [1], to: 120 },
    { key: "gapSeconds", from: 0, presses: [-1], to: 0 },
    { key: "playlistRepeats", from: 20, presses: [1], to: 20 },
    { key: "playlistRepeats", from: 1, presses: [-1], to: 1 },
    { key: "playlistRepeats", from: 25, presses: [-1], to: 24 },
    { key: "playlistRepeats", from: 25, presses: [1], to: 20 },
    { key: "countdownSeconds", from: 15, presses: [1], to: 15 },
    { key: "countdownSeconds", from: 0, presses: [-1, 1, 1], to: 2 },
  ])("$key from $from, presses $presses: $to", ({ key, from, presses, to }) => {
    store.updateSetting(key, from);
    for (const direction of presses) store.stepSetting(key, direction);
    expect(store.settings.value[key]).toBe(to);
  });

  it.each([
    { key: "defaultVolume", value: 70, live: () => h.state.volume.value },
    { key: "gapSeconds", value: 25, live: () => h.state.gapSeconds.value },
    { key: "playlistRepeats", value: 4, live: () => h.state.rounds.value },
    {
      key: "backToBack",
      value: true,
      live: () => h.state.backToBack.value,
    },
  ] as const)("$key writes through to the live value", ({ key, value, live }) => {
    store.updateSetting(key, value);
    expect(live()).toBe(value);
    expect(store.settings.value[key]).toBe(value);
  });

  it("the volume box changes only the live volume; the next stepper press sets both", () => {
    h.engine.setMuted(true);
    h.engine.setVolume(35);
    expect(store.settings.value.defaultVolume).toBe(80);
    store.stepSetting("defaultVolume", 1);
    expect(store.settings.value.defaultVolume).toBe(85);
    expect(h.state.volume.value).toBe(85);
    expect(h.state.muted.value).toBe(true);
  });

  it("settings read by nothing else leave the live values alone", () => {
    store.stepSetting("countdownSeconds", 1);
    store.toggleSetting("autoplayNext");
    store.toggleSetting("showCountdown");
    expect(store.settings.value).toMatchObject({
      countdownSeconds: 4,
      autoplayNext: false,
      showCountdown: false,
    });
    expect(h.state.gapSeconds.value).toBe(10);
  });
});

describe("quick setters", () => {
  it("take a value or a function of the live value and write both sides", () => {
    store.setGap((gap) => gap + 5);
    store.setRepeats(99);
    store.setBackToBack((on) => !on);
    expect(store.settings.value).toMatchObject({
      gapSeconds: 15,
      playlistRepeats: 99,
      backToBack: true,
    });
    expect([h.state.gapSeconds.value, h.state.rounds.value, h.state.backToBack.value]).toEqual([
      15,
      99,
      true,
    ]);
  });

  it.each([
    { name: "a negative gap", run: () => store.setGap(-5), gap: 0, repeats: 1 },
    {
      name: "a gap that is not a number",
      run: () => store.setGap(Number.NaN),
      gap: 10,
      repeats: 1,
    },
    { name: "no rounds", run: () => store.setRepeats(0), gap: 10, repeats: 1 },
  ])("$name is never written as it stands", ({ run, gap, repeats }) => {
    run();
    expect([h.state.gapSeconds.value, h.state.rounds.value]).toEqual([gap, repeats]);
    expect([store.settings.value.gapSeconds, store.settings.value.playlistRepeats]).toEqual([
      gap,
      repeats,
    ]);
  });
});
