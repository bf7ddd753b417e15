// Levelling through the player: the playing track's measurement and the coach's setting decide
// what the element's volume and the boost after it are, with volume and mute on top.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createLocalDatabase } from "../library/database";
import { createLibrary, type Library } from "../library/library";
import type { Booster } from "./element/booster";
import { FakeAudioElement, makeTrack } from "../testing/playback-fakes";
import { createPlayerCore, type PlayerCore } from "./player-core";

class FakeBooster implements Booster {
  gain = 1;
  running = false;
  setGain(gain: number) {
    this.gain = gain;
  }
  setRunning(running: boolean) {
    this.running = running;
  }
}

let element: FakeAudioElement;
let core: PlayerCore;
let library: Library;
let boosters: FakeBooster[];

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  element = new FakeAudioElement();
  boosters = [];
  // Never started, so nothing is read or stored.
  library = createLibrary({ database: createLocalDatabase() });
  core = createPlayerCore({
    element,
    library,
    stallAfterMs: Number.POSITIVE_INFINITY,
    createBooster: () => {
      const booster = new FakeBooster();
      boosters.push(booster);
      return booster;
    },
  });
});

afterEach(() => {
  core.dispose();
  vi.restoreAllMocks();
});

const measured = (id: string, lufs: number | null, peak: number | null) => ({
  ...makeTrack(id),
  loudnessLufs: lufs,
  truePeakDbtp: peak,
  peaks: [0.5],
});

/** The level heard: the element's volume times the boost after it. */
const heard = () => element.volume * (boosters[0]?.gain ?? 1);
const dB = (linear: number) => 20 * Math.log10(linear);

describe("levelling the playing track", () => {
  it.each([
    { name: "a loud song is cut through the element alone", lufs: -8, peak: -0.5, level: -8 },
    { name: "a quiet song is boosted past full scale", lufs: -29, peak: -20, level: 13 },
    { name: "a boost stops at the peak ceiling", lufs: -26, peak: -4, level: 3 },
    { name: "a silent track plays as it is", lufs: null, peak: null, level: 0 },
  ])("$name", async ({ lufs, peak, level }) => {
    library.queue.setQueue([measured("a", lufs, peak)]);
    core.engine.setVolume(100);
    expect(dB(heard())).toBeCloseTo(level, 1);
    expect(element.volume).toBeLessThanOrEqual(1);
    expect(boosters.length).toBe(level > 0 ? 1 : 0);
  });

  it("follows the setting, the target, the volume and mute", () => {
    library.queue.setQueue([measured("a", -29, -20)]);
    const { settings } = core;
    settings.updateSetting("defaultVolume", 50);
    expect(dB(heard())).toBeCloseTo(dB(0.5) + 13, 1);
    settings.stepSetting("levelTargetLufs", -1);
    expect(dB(heard())).toBeCloseTo(dB(0.5) + 12, 1);
    settings.toggleSetting("levelLoudness");
    expect(heard()).toBeCloseTo(0.5);
    settings.toggleSetting("levelLoudness");
    core.engine.setMuted(true);
    expect(heard()).toBe(0);
    core.engine.setMuted(false);
    expect(dB(heard())).toBeCloseTo(dB(0.5) + 12, 1);
  });

  it("plays an unmeasured track as it is, and levels it once its measurement arrives", () => {
    const plain = makeTrack("a");
    library.queue.setQueue([plain]);
    core.engine.setVolume(100);
    expect(heard()).toBe(1);
    library.queue.replaceTrack({ ...plain, loudnessLufs: -10, truePeakDbtp: -3, peaks: [1] });
    expect(dB(heard())).toBeCloseTo(-6, 1);
  });

  it("keeps the boost's audio running only while the music plays", async () => {
    library.queue.setQueue([measured("a", -29, -20)]);
    core.settings.updateSetting("countdownSeconds", 0);
    expect(boosters[0]!.running).toBe(false);
    await core.engine.send({ type: "start" });
    expect(core.engine.state.isPlaying.value).toBe(true);
    expect(boosters[0]!.running).toBe(true);
    void core.engine.send({ type: "pause" });
    expect(boosters[0]!.running).toBe(false);
  });
});
