// What a page script that floods the page ↔ shell bridge costs the player: a 16 MB typed array
// and a 32 MB string, posted the way a script in the page can (the relay's call event where the
// shell keeps its bridge out of reach, the bridge's handler itself where it does not), then a report of
// the usual size. The figures: the time until the desktop sees that report on the session bus,
// beside the same for a report alone, and the process tree's peak memory beside the idle player.
// Run under an X server and a session bus (scripts/bench starts both):
//   npx jiti bench/bridge-flood.ts [automation binary]   (the test build by default)
// LIMIT_SECONDS caps each flood (default 240).
import { execFile } from "node:child_process";
import { resolve } from "node:path";
import { inPage, newTempDir, removeFolderOnceUnused, startPlayer } from "../e2e/harness";
import { treePids, treeResidentMiB } from "../e2e/process-tree";

const binary = resolve(process.argv[2] ?? "build/rivo-player-automation");
const limitMs = Number(process.env.LIMIT_SECONDS ?? 240) * 1000;
const NAME = "org.mpris.MediaPlayer2.ruv.ovorodaviz.azediru";
const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

const FLOODS = [
  ["a 16 MB typed array", "new Uint8Array(16 * 1024 * 1024)"],
  ["a 32 MB string", `"x".repeat(32 * 1024 * 1024)`],
] as const;

function busTitle(): Promise<string | null> {
  return new Promise((done) =>
    execFile(
      "gdbus",
      ["call", "--session", "--dest", NAME, "--object-path", "/org/mpris/MediaPlayer2"]
        .concat(["--method", "org.freedesktop.DBus.Properties.Get"])
        .concat(["org.mpris.MediaPlayer2.Player", "Metadata"]),
      { timeout: 10_000 },
      (error, out) => done(error ? null : (/'xesam:title': <'([^']*)'>/.exec(out)?.[1] ?? "")),
    ),
  );
}

/** Posts `floodSource` (or nothing) and then a report titled `title`, as a page script can. */
const postScript = (floodSource: string | null, title: string) => `
  const send = (value) => {
    const handler = window.webkit?.messageHandlers?.bridge;
    if (handler) handler.postMessage(value);
    else dispatchEvent(new CustomEvent("rivo-shell:call", { detail: value, cancelable: true }));
  };
  const report = JSON.stringify({ id: 900200, method: "mediaControls", argument: {
    status: "Paused", title: ${JSON.stringify(title)}, trackId: "flood-check", lengthMs: 1000,
    positionMs: 0, volume: 1, canPlay: true, canPause: true, canNext: false, canPrevious: false } });
  setTimeout(() => { ${floodSource ? `send(${floodSource});` : ""} send(report); }, 0);`;

interface Figures {
  seconds: number;
  finished: boolean;
  peakMiB: number;
}

async function measure(
  browser: WebdriverIO.Browser,
  root: number,
  flood: string | null,
  title: string,
) {
  let peakMiB = treeResidentMiB(root);
  const sampler = setInterval(() => (peakMiB = Math.max(peakMiB, treeResidentMiB(root))), 200);
  const start = performance.now();
  // Not awaited: WebDriver's answer comes back through the shell, which a flood may keep busy.
  void inPage(browser, postScript(flood, title)).catch(() => {});
  let finished = false;
  while (performance.now() - start < limitMs) {
    if ((await busTitle()) === title) {
      finished = true;
      break;
    }
    await sleep(100);
  }
  const seconds = (performance.now() - start) / 1000;
  clearInterval(sampler);
  return { seconds, finished, peakMiB } satisfies Figures;
}

async function floodOnce(label: string, source: string) {
  process.env.XDG_RUNTIME_DIR = newTempDir("rivo-runtime-");
  const session = await startPlayer({ binary });
  const root = session.driverPid;
  await sleep(3000);
  const idleMiB = treeResidentMiB(root);
  const floor = await measure(session.browser, root, null, "a report alone");
  const flooded = await measure(session.browser, root, source, "after the flood");
  const seconds = flooded.finished ? flooded.seconds.toFixed(2) : `> ${flooded.seconds.toFixed(0)}`;
  console.log(`  ${label}:`);
  console.log(
    `    until the desktop sees the next report: ${seconds} s` +
      `  (a report alone: ${floor.seconds.toFixed(2)} s, ratio ${(flooded.seconds / floor.seconds).toFixed(1)})`,
  );
  console.log(
    `    peak memory of the process tree: ${flooded.peakMiB} MiB` +
      `  (idle player: ${idleMiB} MiB, ratio ${(flooded.peakMiB / idleMiB).toFixed(2)})`,
  );
  // A player still busy with the flood may never answer the session's end.
  const pids = treePids(root);
  await Promise.race([session.stop(), sleep(5000)]);
  for (const pid of pids) {
    try {
      process.kill(pid, "SIGKILL");
    } catch {
      // already gone
    }
  }
  await removeFolderOnceUnused(session.dataDir);
}

console.log(`== a page script floods the bridge (${binary})`);
for (const [label, source] of FLOODS) await floodOnce(label, source);
