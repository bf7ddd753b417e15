import { describe, expect, it } from "vitest";
import type { AudioAnalysis } from "./loudness";
import { createTrackAnalyser, withAnalysis } from "./track-analyser";
import type { Track } from "./track";

const track = (id: string, extra: Partial<Track> = {}): Track => ({
  id,
  title: id,
  fileName: `${id}.wav`,
  url: `blob:${id}`,
  durationSeconds: 5,
  uploadedAt: "2024-01-01T00:00:00.000Z",
  file: new File([id], `${id}.wav`),
  ...extra,
});

const measured = (lufs: number): AudioAnalysis => ({
  loudnessLufs: lufs,
  truePeakDbtp: -1,
  peaks: [0.5],
  silentStretches: [[0, 0.25]],
});

/** An analyser whose measurements wait until the test lets them finish, recording what is held. */
function harness(failing = new Set<string>()) {
  const decodes: string[] = [];
  let held = 0;
  let mostHeld = 0;
  const finish: Array<() => void> = [];
  const analyser = createTrackAnalyser({
    async measure(file) {
      const name = await file.text();
      decodes.push(name);
      held += 1;
      mostHeld = Math.max(mostHeld, held);
      try {
        await new Promise<void>((resolve) => finish.push(resolve));
        if (failing.has(name)) throw new Error("undecodable");
        return measured(-20);
      } finally {
        held -= 1;
      }
    },
    logError: () => {},
  });
  const release = async () => {
    while (finish.length === 0) await new Promise((resolve) => setTimeout(resolve, 0));
    finish.shift()!();
  };
  return { analyser, decodes, release, mostHeld: () => mostHeld };
}

describe("the track analyser", () => {
  it("measures one track at a time, each once, skipping tracks that carry a measurement", async () => {
    const { analyser, decodes, release, mostHeld } = harness();
    const stored = track("s", measured(-9));
    analyser.request([track("a"), stored, track("b")]);
    analyser.request([track("a"), track("c")]);
    for (let i = 0; i < 3; i++) await release();
    await analyser.idle();
    expect(decodes).toEqual(["a", "b", "c"]);
    expect(mostHeld()).toBe(1);
    expect([...analyser.results.value.keys()]).toEqual(["a", "b", "c"]);
    expect(analyser.analysisOf(stored)?.loudnessLufs).toBe(-9);
    expect(analyser.analysisOf(track("b"))?.loudnessLufs).toBe(-20);
    expect(analyser.analysisOf(track("x"))).toBeNull();
    analyser.request([track("a")]);
    await analyser.idle();
    expect(decodes).toHaveLength(3);
  });

  it("measures once more a track stored before its silence was measured, keeping its level meanwhile", async () => {
    const { analyser, decodes, release } = harness();
    const { silentStretches: _none, ...older } = measured(-9);
    const stored = track("old", older);
    analyser.request([stored]);
    expect(analyser.analysisOf(stored)?.loudnessLufs).toBe(-9);
    await release();
    await analyser.idle();
    expect(decodes).toEqual(["old"]);
    expect(analyser.analysisOf(stored)).toMatchObject({
      loudnessLufs: -20,
      silentStretches: [[0, 0.25]],
    });
    expect(withAnalysis([stored], analyser.results.value)[0]).toMatchObject({ loudnessLufs: -20 });
  });

  it("goes on after a track that cannot be decoded, and does not try it again", async () => {
    const { analyser, decodes, release } = harness(new Set(["bad"]));
    analyser.request([track("bad"), track("good")]);
    await release();
    await release();
    await analyser.idle();
    analyser.request([track("bad")]);
    await analyser.idle();
    expect(decodes).toEqual(["bad", "good"]);
    expect([...analyser.results.value.keys()]).toEqual(["good"]);
  });
});

describe("writing results into a list", () => {
  it.each([
    { name: "nothing measured keeps the list", ids: ["a"], results: [], changed: [] },
    { name: "a measured track gets its fields", ids: ["a", "b"], results: ["b"], changed: ["b"] },
    { name: "a track already carrying one keeps it", ids: ["m"], results: ["m"], changed: [] },
  ])("$name", ({ ids, results, changed }) => {
    const list = ids.map((id) => (id === "m" ? track(id, measured(-9)) : track(id)));
    const map = new Map(results.map((id) => [id, measured(-20)]));
    const next = withAnalysis(list, map);
    if (changed.length === 0) expect(next).toBe(list);
    next.forEach((entry, at) => {
      if (changed.includes(entry.id)) {
        expect(entry).toMatchObject({ ...list[at], loudnessLufs: -20 });
      } else expect(entry).toBe(list[at]);
    });
  });
});
