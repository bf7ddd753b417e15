// Drives the benchmark page in the real web view and prints its figures beside their baselines.
// Run under an X server (scripts/bench starts one). GAPS="5 10" limits the gap cases.
import { spawnSync } from "node:child_process";
import { resolve } from "node:path";
import { startPlayer, inPage } from "../../e2e/harness.ts";
import { treeResidentMiB } from "../../e2e/process-tree.ts";
import { runSoak } from "../../e2e/soak.ts";
import { peakMemory, storedAudio } from "./stored-audio-run.mjs";

const binary = resolve(import.meta.dirname, "../../build/bench-player");
const gaps = (process.env.GAPS ?? "5 10 60 120").split(" ").map(Number);
// PARTS picks what runs ("persistence stored import analysis gaps hidden soak" by default); SCALE=small
// runs the persistence cases on 1 MB tracks, a smaller folder and a short soak, for a quick look.
const parts = new Set(
  (process.env.PARTS ?? "persistence stored import analysis gaps hidden soak").split(" "),
);
const small = process.env.SCALE === "small";
// SOAK_ROUNDS sets the soak's length (96 rounds, a two-hour session's plays, unless told).
const sizes = small
  ? { queueTracks: 10, trackMegabytes: 1, playlists: 4, playlistTracks: 2 }
  : { queueTracks: 50, trackMegabytes: 4, playlists: 20, playlistTracks: 5 };

async function withPlayer(work) {
  const player = await startPlayer({ binary });
  await player.browser.setTimeout({ script: 15 * 60 * 1000 });
  try {
    return await work(player.browser, player);
  } finally {
    await player.stop();
  }
}

if (parts.has("persistence")) await persistence();
if (parts.has("stored")) await storedAudio(small);
if (parts.has("import")) await folderImport();
if (parts.has("analysis")) await analysis();

// The floor for memory is the tones made in the page and not imported; for tracks, every file.
async function folderImport() {
  const files = small ? 60 : 300;
  console.log(
    `\n== importing a folder of ${files} tones of 5 s: probes a few at a time, or all at once`,
  );
  console.log(
    `${"case".padEnd(24)}${"at once".padStart(8)}${"landed".padStart(8)}${"floor".padStart(7)}` +
      `${"in order".padStart(10)}${"peak MB".padStart(9)}${"over floor".padStart(12)}${"s".padStart(7)}`,
  );
  const cases = [
    { name: "files made, no import", atOnce: 0 },
    { name: "4 at a time (player)", atOnce: 4 },
    { name: "all at once (before)", atOnce: files },
  ];
  let floorMB = 0;
  for (const c of cases) {
    const player = await startPlayer({ binary });
    await player.browser.setTimeout({ script: 15 * 60 * 1000 });
    try {
      const result = await inPage(
        player.browser,
        `return rivoBench.importBench(${JSON.stringify({ files, seconds: 5, atOnce: c.atOnce })});`,
      );
      const peak = peakMemory(player.dataDir).total / 1024 / 1024;
      if (c.atOnce === 0) floorMB = peak;
      const order = result.landed === 0 ? "—" : result.inOrder ? "yes" : "no";
      console.log(
        `${c.name.padEnd(24)}${String(result.mostAtOnce).padStart(8)}${String(result.landed).padStart(8)}` +
          `${String(c.atOnce === 0 ? 0 : files).padStart(7)}${order.padStart(10)}` +
          `${peak.toFixed(0).padStart(9)}${(peak - floorMB).toFixed(0).padStart(12)}` +
          `${(result.ms / 1000).toFixed(1).padStart(7)}`,
      );
    } finally {
      await player.stop();
    }
  }
}

async function persistence() {
  console.log(
    `== persistence in the real web view: queue of ${sizes.queueTracks} × ${sizes.trackMegabytes} MB; ` +
      `${sizes.playlists} saved playlists of ${sizes.playlistTracks} × ${sizes.trackMegabytes} MB`,
  );
  const figures = await withPlayer((browser) =>
    inPage(browser, `return rivoBench.persistenceBench(${JSON.stringify(sizes)});`),
  );
  console.log(
    `${"case".padEnd(20)}${"approach".padEnd(16)}${"ms".padStart(10)}${"MB written".padStart(12)}`,
  );
  for (const f of figures) {
    console.log(
      `${f.case.padEnd(20)}${f.approach.padEnd(16)}${f.ms.toFixed(0).padStart(10)}${f.megabytes.toFixed(1).padStart(12)}`,
    );
  }
}

console.log(
  "\n== gap precision: next start − previous end − gap (ms); beeps after the end (s, audio clock)",
);
const windowOf = () =>
  spawnSync("xdotool", ["search", "--onlyvisible", "--name", "^RIVO Player$"])
    .stdout.toString()
    .trim()
    .split("\n")[0];
const modes = [...(parts.has("gaps") ? [false] : []), ...(parts.has("hidden") ? [true] : [])];
for (const hide of modes) {
  for (const gap of hide ? [gaps[0]] : gaps) {
    const figure = await withPlayer(async (browser) => {
      await inPage(
        browser,
        `window.gapResult = null; rivoBench.gapBench(${gap}).then((r) => (window.gapResult = r)); return true;`,
      );
      let window = "";
      if (hide) {
        // A page hidden before its first play is heard has that start interrupted by WebKit; the
        // hidden case is about the gap, so the window goes once the music plays.
        await browser.waitUntil(
          () => inPage(browser, "return rivoBench.gapRunState()?.isPlaying"),
          {
            timeout: 15000,
            interval: 20,
          },
        );
        window = windowOf();
        spawnSync("xdotool", ["windowunmap", window]); // the page is hidden for the whole gap
      }
      if (hide) {
        // WebDriver's calls wait for a rendering update, which a hidden page never has: the
        // window is shown again only once the next play must have started.
        await new Promise((r) => setTimeout(r, (gap + 4) * 1000));
        spawnSync("xdotool", ["windowmap", window]);
      }
      let result = null;
      const deadline = Date.now() + (gap + 60) * 1000;
      while (!result && Date.now() < deadline) {
        await new Promise((r) => setTimeout(r, 500));
        result = await browser.execute(() => window.gapResult);
      }
      // A run that never reports is shown with where it stood, not waited on for ever.
      return result ?? { stuck: await inPage(browser, "return rivoBench.gapRunState();") };
    });
    if (figure.stuck) {
      console.log(
        `gap ${String(gap).padStart(3)} s: no next start; ${JSON.stringify(figure.stuck)}`,
      );
      continue;
    }
    console.log(
      `gap ${String(gap).padStart(3)} s${hide ? " (window hidden)" : "                "}: error ${String(figure.errorMs).padStart(4)} ms (audio clock ${figure.audioClockErrorMs} ms; play asked at ${figure.playCalledMs} ms); beeps at ${figure.beepsAfterEnd.join(", ")} s, ${figure.beepFrequencies.join("/")} Hz, context ${[...new Set(figure.contextStateAtBeeps)].join("/")}${hide ? `; page hidden during the gap: ${figure.hiddenDuringGap}` : ""}`,
    );
  }
}

if (parts.has("soak")) await soak();

// The plays of a two-hour session (20 s routines, 5 s gaps: 288 plays), as 3 s tones with 1 s
// gaps so the run takes about 20 minutes, after the same plan on a bare element (another 20). The
// floor is what a session should have: no refused start, no stall, no skip, each next start on the
// end of its gap, and memory that grows no more than 10 MiB, nor more than the bare element's.
async function soak() {
  const rounds = Number(process.env.SOAK_ROUNDS) || (small ? 10 : 96);
  const plan = { tracks: 3, seconds: 3, gap: 1, rounds };
  console.log(
    `\n== soak: ${plan.tracks} × ${plan.seconds} s tracks, ${plan.gap} s gaps, ${plan.rounds} rounds`,
  );
  // The tree's memory once per round: what the session keeps growing by shows after the first
  // rounds, once the caches and the audio pipeline have settled. The same plan on a bare element
  // is the floor: what the web view's media stack grows by without the player.
  const measured = async (bench) => {
    const perRound = [];
    const result = await withPlayer(async (browser, player) => {
      const before = treeResidentMiB(player.driverPid);
      const figures = await runSoak(
        browser,
        plan,
        (ended) => {
          const round = Math.floor(ended / plan.tracks);
          if (round > perRound.length) perRound.push(treeResidentMiB(player.driverPid));
        },
        bench,
      );
      return { figures, memory: [before, treeResidentMiB(player.driverPid)] };
    });
    const settledFrom = Math.min(
      perRound.length - 1,
      Math.max(1, Math.floor(perRound.length / 10)),
    );
    const growth = perRound.length > 1 ? perRound[perRound.length - 1] - perRound[settledFrom] : 0;
    return { ...result, perRound, settledFrom, growth };
  };
  const bare = await measured("bareSoakBench");
  const { figures, memory, perRound, settledFrom, growth } = await measured("soakBench");
  console.log(
    `bare element memory per round (MiB): ${bare.perRound.map((m) => m.toFixed(0)).join(" ")}`,
  );
  console.log(`tree memory per round (MiB): ${perRound.map((m) => m.toFixed(0)).join(" ")}`);
  const errors = [...figures.gapErrorsMs].sort((a, b) => a - b);
  const median = errors[Math.floor(errors.length / 2)] ?? 0;
  const worst = errors.length > 0 ? Math.max(...errors.map(Math.abs)) : 0;
  const rows = [
    ["plays ended", figures.endedPlays, figures.plannedPlays],
    ["session complete", figures.complete ? 1 : 0, 1],
    ["refused starts", figures.refusedStarts, 0],
    ["error events", figures.errorEvents, 0],
    ["stalled events", figures.stalledEvents, 0],
    ["stalls (≥ 3 s still)", figures.stalls, 0],
    ["skipped tracks", figures.skippedTracks, 0],
    ["gap error median (ms)", median, 0],
    ["gap error worst (ms)", worst, 0],
    ["tree memory start (MiB)", memory[0], memory[0]],
    ["tree memory end (MiB)", memory[1], memory[0]],
    [`bare growth from round ${bare.settledFrom + 1}`, Number(bare.growth.toFixed(1)), 10],
    [`growth from round ${settledFrom + 1} (MiB)`, Number(growth.toFixed(1)), 10],
    ["growth over the bare", Number((growth - bare.growth).toFixed(1)), 10],
  ];
  console.log(
    `${"figure".padEnd(26)}${"run".padStart(8)}${"floor".padStart(8)}${"ratio".padStart(8)}`,
  );
  for (const [name, value, floor] of rows) {
    const ratio = floor > 0 ? (value / floor).toFixed(2) : value === 0 ? "=" : "—";
    console.log(
      `${name.padEnd(26)}${String(value).padStart(8)}${String(floor).padStart(8)}${String(ratio).padStart(8)}`,
    );
  }
  console.log(`(${figures.seconds} s)`);
}

// Loudness analysis of long tracks: decoded one at a time and measured in the worker, beside a
// plain decode of the same audio (the floor for time) and the files alone (the floor for memory).
async function analysis() {
  const minutes = small ? 1 : 4;
  console.log(`\n== loudness analysis of stereo 44.1 kHz tracks of ${minutes} min`);
  console.log(
    `${"case".padEnd(26)}${"peak MB".padStart(9)}${"over files".padStart(12)}` +
      `${"s".padStart(7)}${"s per min".padStart(11)}${"LUFS".padStart(8)}`,
  );
  const cases = [
    { name: "1 track, files only", tracks: 1, mode: "none" },
    { name: "1 track, plain decode", tracks: 1, mode: "decode" },
    { name: "1 track, analysed", tracks: 1, mode: "analyse" },
    { name: "3 tracks, files only", tracks: 3, mode: "none" },
    { name: "3 tracks, plain decodes", tracks: 3, mode: "decode" },
    { name: "3 tracks, analysed", tracks: 3, mode: "analyse" },
  ];
  const floors = new Map();
  for (const c of cases) {
    await withPlayer(async (browser, player) => {
      const result = await inPage(
        browser,
        `return rivoBench.analysisBench(${JSON.stringify({ ...c, minutes })});`,
      );
      const peak = peakMemory(player.dataDir).total / 1024 / 1024;
      if (c.mode === "none") floors.set(c.tracks, peak);
      const audioMinutes = c.tracks * minutes;
      const lufs = result.loudness.find((value) => typeof value === "number" && value < 0);
      console.log(
        `${c.name.padEnd(26)}${peak.toFixed(0).padStart(9)}` +
          `${(peak - floors.get(c.tracks)).toFixed(0).padStart(12)}` +
          `${(result.ms / 1000).toFixed(1).padStart(7)}` +
          `${(c.mode === "none" ? "—" : (result.ms / 1000 / audioMinutes).toFixed(2)).padStart(11)}` +
          `${(lufs === undefined ? "—" : lufs.toFixed(1)).padStart(8)}`,
      );
    });
  }
}
