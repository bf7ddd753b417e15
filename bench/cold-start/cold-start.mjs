// Cold start to first paint: from starting the executable to the first frame that shows the start
// page, beside a bare WebKitGTK window loading an empty page from a custom scheme.
// Measured through the X server by polling one pixel (resolution: one capture, a few tens of ms).
// Run under an X server (scripts/bench starts Xvfb).
import { spawn, spawnSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

const root = resolve(import.meta.dirname, "../..");
const runs = Number(process.env.RUNS ?? 7);
const subjects = [
  ["bare WebKitGTK window (floor)", join(root, "build/cmake/bench/cold-start/minimal_webkit")],
  ["RIVO Player", join(root, "build/rivo-player")],
];
// First paint: the page's dark colours, where the toolkit alone leaves the window light and the
// empty screen is pure black.
const painted = (colour) =>
  colour !== "#000000" && /^#[0-3][0-9a-f][0-3][0-9a-f][0-3][0-9a-f]$/.test(colour);

function pixelAt(x, y) {
  const out = spawnSync("import", [
    "-window",
    "root",
    "-crop",
    `1x1+${x}+${y}`,
    "-depth",
    "8",
    "txt:-",
  ]);
  return (/#[0-9A-Fa-f]{6}/.exec(out.stdout.toString())?.[0] ?? "").toLowerCase();
}

async function firstPaintMs(binary) {
  const dataDir = mkdtempSync(join(tmpdir(), "rivo-bench-"));
  const env = {
    ...process.env,
    XDG_DATA_HOME: join(dataDir, "d"),
    XDG_CACHE_HOME: join(dataDir, "c"),
    XDG_CONFIG_HOME: join(dataDir, "k"),
    GSK_RENDERER: "cairo",
  };
  const start = performance.now();
  const child = spawn(binary, [], { env, stdio: "ignore" });
  let firstPaint = NaN;
  while (performance.now() - start < 20000) {
    if (painted(pixelAt(20, 400))) {
      firstPaint = performance.now() - start;
      break;
    }
  }
  child.kill("SIGTERM");
  await new Promise((r) => child.once("exit", r));
  // WebKit's helper processes may still be writing as they exit.
  try {
    rmSync(dataDir, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
  } catch {}
  await new Promise((r) => setTimeout(r, 300));
  return firstPaint;
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const results = [];
for (const [name, binary] of subjects) {
  const samples = [];
  for (let i = 0; i < runs; i++) samples.push(await firstPaintMs(binary));
  results.push([name, median(samples), Math.min(...samples), Math.max(...samples)]);
}
const floor = results[0][1];
console.log(`cold start to first paint, ${runs} runs each (median, min, max in ms)`);
for (const [name, med, min, max] of results) {
  console.log(
    `${name.padEnd(32)} ${med.toFixed(0).padStart(6)} ${min.toFixed(0).padStart(6)} ${max.toFixed(0).padStart(6)}   x floor ${(med / floor).toFixed(2)}`,
  );
}
