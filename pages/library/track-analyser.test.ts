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
function harness(failing = new Set<string>(), concurrency?: number) {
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
    concurrency,
  });
  const release = async () => {
    while (finish.length === 0) await new Promise((resolve) => setTimeout(resolve, 0));
    finish.shift()!();
  };
  /** Lets the measurement that started `index`-th among those still waiting finish. */
  const releaseAt = async (index: number) => {
    while (finish.length <= index) await new Promise((resolve) => setTimeout(resolve, 0));
    finish.splice(index, 1)[0]!();
  };
  return { analyser, decodes, release, releaseAt, mostHeld: () => mostHeld };
}

describe("the track analyser", () => {
  it("says when the listed tracks are measured, or could not be, whatever else waits", async () => {
    const { analyser, release } = harness(new Set(["b"]));
    analyser.request([track("z")]);
    let done = false;
    const waiting = analyser.measured([track("a"), track("b")]).then(() => (done = true));
    await release(); // z, not listed
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(done).toBe(false);
    await release(); // a
    await release(); // b fails
    await waiting;
    expect(analyser.analysisOf(track("a"))?.loudnessLufs).toBe(-20);
    expect(analyser.analysisOf(track("b"))).toBeNull();
    // Known already: at once.
    await analyser.measured([track("a"), track("b")]);
  });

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

describe("measuring several tracks at once", () => {
  it.each([
    [1, 5, 1],
    [3, 5, 3],
    [3, 2, 2],
    [8, 20, 8],
  ])("with %i at once and %i tracks, at most %i are held", async (concurrency, count, most) => {
    const { analyser, decodes, release, mostHeld } = harness(new Set(), concurrency);
    const ids = Array.from({ length: count }, (_, i) => `t${i}`);
    analyser.request(ids.map((id) => track(id)));
    for (let i = 0; i < count; i++) await release();
    await analyser.idle();
    expect(mostHeld()).toBe(most);
    expect([...decodes].sort()).toEqual([...ids].sort());
    expect(new Set(analyser.results.value.keys())).toEqual(new Set(ids));
  });

  it("goes on in every lane after one fails, and a slow track holds up only its own lane", async () => {
    const { analyser, decodes, releaseAt } = harness(new Set(["bad"]), 2);
    analyser.request(["slow", "bad", "c", "d"].map((id) => track(id)));
    // "slow" stays under way while the other lane fails "bad" and measures "c" and "d".
    for (let i = 0; i < 3; i++) await releaseAt(1);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(decodes).toEqual(["slow", "bad", "c", "d"]);
    expect([...analyser.results.value.keys()]).toEqual(["c", "d"]);
    await releaseAt(0);
    await analyser.idle();
    expect(new Set(analyser.results.value.keys())).toEqual(new Set(["slow", "c", "d"]));
  });

  it("keeps each result on its own track when they finish out of order", async () => {
    const levels = new Map([
      ["a", -10],
      ["b", -20],
      ["c", -30],
    ]);
    const finish = new Map<string, () => void>();
    const analyser = createTrackAnalyser({
      concurrency: 3,
      async measure(file) {
        const name = await file.text();
        await new Promise<void>((resolve) => finish.set(name, resolve));
        return measured(levels.get(name)!);
      },
    });
    analyser.request([...levels.keys()].map((id) => track(id)));
    while (finish.size < 3) await new Promise((resolve) => setTimeout(resolve, 0));
    for (const name of ["c", "a", "b"]) finish.get(name)!();
    await analyser.idle();
    for (const [id, lufs] of levels) {
      expect(analyser.analysisOf(track(id))?.loudnessLufs).toBe(lufs);
    }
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
