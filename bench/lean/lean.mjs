// What the player costs in front of the gym, beside bare WebKitGTK floors built here:
// - cold start to first paint, to the screens drawn (the player's tab labels on screen), and the
//   tree's memory 3 s later (a bare window with the same data-folder set-up), read by
//   first_paint_probe with one in-process XGetImage per sample;
// - CPU of the whole process tree while one track plays, on the wide and the compact screen, in
//   the Coach View during a countdown and in a gap's countdown on the wide screen (a bare page of
//   the same window size playing the same tone through <audio>, bare, with a clock changing once
//   a second, and with that clock flashing as the countdown does). The player draws its window
//   without compositing where GL runs in software, as under Xvfb; the clock floors are measured
//   both ways: as bare WebKitGTK draws by default, and drawn flat as the player then does.
// - CPU of the tree while a session plays with one phone paired to the remote (its state message
//   each second), beside the same session with the remote off. PARTS=remote measures this alone.
// Every row is measured twice, player and floor alike: with GTK's own choice of renderer (no
// GSK_RENDERER, as `make run` starts the player) and with GSK_RENDERER=cairo.
// Run under an X server (scripts/bench starts one). RUNS sets the cold starts per subject. An
// older build is measured by naming its folder (holding rivo-player and rivo-player-automation)
// as the argument.
import { spawn, spawnSync } from "node:child_process";
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import {
  freePort,
  startPlayer,
  playerEnvironment,
  removeFolderOnceUnused,
} from "../../e2e/harness.ts";
import { treeCpuSeconds } from "../../e2e/process-tree.ts";
import {
  click,
  clickButton,
  pressAt,
  queueAsPlaylist,
  waitForText,
} from "../../e2e/fixtures/page.ts";
import { levelToneFile, wavFile } from "../../e2e/fixtures/wav.ts";
import { resizeInner } from "../../e2e/fixtures/window.ts";
import { startsAtOnce } from "../../e2e/fixtures/settings.ts";
import { messageAfter, phone, switchRemoteOn } from "../../e2e/fixtures/phone-remote.ts";

const root = resolve(import.meta.dirname, "../..");
const floorBinary = join(root, "build/cmake/bench/cold-start/minimal_webkit");
const probe = join(root, "build/cmake/bench/cold-start/first_paint_probe");
const build = resolve(process.argv[2] ?? join(root, "build"));
const product = join(build, "rivo-player");
const automation = join(build, "rivo-player-automation");
const runs = Number(process.env.RUNS ?? 5);
const measureSeconds = Number(process.env.CPU_SECONDS ?? 10);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

/** The renderer choices every row is measured under; undefined removes the variable. */
const CHOICES = [
  { name: "GTK's own", env: { GSK_RENDERER: undefined } },
  { name: "cairo", env: { GSK_RENDERER: "cairo" } },
];

function freshFolders(choice) {
  const dir = mkdtempSync(join(tmpdir(), "rivo-lean-"));
  return { dir, env: playerEnvironment(dir, choice.env) };
}

// Screen row 80 crosses the player's tab labels (white text) in its first-run window.
const TEXT_ROW = "80";

/** First paint, and for the player also when its screens' text is drawn (the floor has none). */
async function coldStart(binary, withText, choice) {
  const { dir, env } = freshFolders(choice);
  const probeEnv = withText ? { ...env, PROBE_TEXT_ROW: TEXT_ROW } : env;
  const out = spawnSync(probe, ["20", "400", "3000", binary], { env: probeEnv }).stdout.toString();
  await removeFolderOnceUnused(dir);
  const paint = Number(/first_paint_ms=(\S+)/.exec(out)?.[1] ?? NaN);
  const text = Number(/text_ms=(\S+)/.exec(out)?.[1] ?? NaN);
  const rss = Number(/rss_kib=(\d+)/.exec(out)?.[1] ?? NaN) / 1024;
  return { paint, text, rss };
}

/** Percent of one core the tree under `pid` spends over the measuring window. */
async function cpuPercent(pid) {
  const before = treeCpuSeconds(pid);
  const start = performance.now();
  await sleep(measureSeconds * 1000);
  const seconds = (performance.now() - start) / 1000;
  return ((treeCpuSeconds(pid) - before) / seconds) * 100;
}

const WIDE = "1280x800";
const COMPACT = "800x600";

/**
 * A bare page playing the tone in a window of `size`: `--tone` draws nothing, `--tone-clock` shows
 * a clock that changes once a second, `--tone-flash` flashes that clock as a countdown does.
 */
async function floorPlaying(choice, mode, size, drawing = "composited") {
  const { dir, env } = freshFolders(choice);
  const args = drawing === "flat" ? [mode, size, "flat"] : [mode, size];
  const child = spawn(floorBinary, args, { env, stdio: "ignore" });
  await sleep(4000);
  const percent = await cpuPercent(child.pid);
  child.kill("SIGTERM");
  await new Promise((r) => child.once("exit", r));
  await removeFolderOnceUnused(dir);
  return percent;
}

/** Waits until the track is measured, so its analysis is not counted as playing. */
async function measured(browser) {
  await browser.waitUntil(
    () =>
      browser.execute(
        () =>
          document.querySelector("[data-seek-strip]")?.getAttribute("data-waveform") === "measured",
      ),
    { timeout: 30000, interval: 100 },
  );
}

async function playerPlaying(choice) {
  const player = await startPlayer({ binary: automation, env: choice.env });
  const browser = player.browser;
  try {
    await startsAtOnce(browser);
    await resizeInner(browser, 1280, 800);
    // A long gap after the first track: its countdown is measured once the track has ended.
    for (let i = 0; i < 30; i++) await click(browser, "[data-stepper=Gap] [aria-label='Gap up']");
    await queueAsPlaylist(browser, [wavFile("Floor.wav", 90), wavFile("Beam.wav", 90, 660)]);
    await measured(browser);
    await clickButton(browser, "Start Session");
    await waitForText(browser, '[data-text="position"]', (t) => t !== "00:00", 10000);
    await sleep(2000);
    const wide = await cpuPercent(player.driverPid);
    await resizeInner(browser, 800, 600);
    await sleep(2000);
    const compact = await cpuPercent(player.driverPid);
    await resizeInner(browser, 1280, 800);
    await pressAt(browser, '[data-seek-strip="wide"]', 0.99);
    await browser.waitUntil(
      () =>
        browser.execute(() =>
          /\d/.test(document.querySelector(".big-clock.is-countdown")?.textContent ?? ""),
        ),
      { timeout: 15000, interval: 50 },
    );
    await sleep(1000);
    const gap = await cpuPercent(player.driverPid);
    return { wide, compact, gap };
  } finally {
    await player.stop();
  }
}

/** A quiet track levelled up past full scale: the music goes through an audio graph. */
async function boostedPlaying(choice) {
  const player = await startPlayer({ binary: automation, env: choice.env });
  const browser = player.browser;
  try {
    await resizeInner(browser, 1280, 800);
    await queueAsPlaylist(browser, [levelToneFile("Quiet.wav", 90, -30)]);
    await measured(browser);
    await clickButton(browser, "Start Session");
    await waitForText(browser, '[data-text="position"]', (t) => t !== "00:00", 10000);
    await sleep(2000);
    return await cpuPercent(player.driverPid);
  } finally {
    await player.stop();
  }
}

async function coachCountdown(choice) {
  const player = await startPlayer({ binary: automation, env: choice.env });
  const browser = player.browser;
  try {
    await startsAtOnce(browser);
    await resizeInner(browser, 1280, 800);
    await queueAsPlaylist(browser, [wavFile("Vault.wav", 1), wavFile("Beam.wav", 1, 660)]);
    for (let i = 0; i < 10; i++) await click(browser, "[data-stepper=Gap] [aria-label='Gap up']");
    await click(browser, '[aria-label="Enter fullscreen mode"]');
    await browser.waitUntil(() =>
      browser.execute(() => !!document.querySelector("[data-coach-view]")),
    );
    await click(browser, "[data-coach-main]");
    await browser.waitUntil(
      () => browser.execute(() => !!document.querySelector("[data-coach-cover]")),
      { timeout: 15000, interval: 50 },
    );
    await sleep(2000);
    return await cpuPercent(player.driverPid);
  } finally {
    await player.stop();
  }
}

/** One track playing in a session, with the remote off, or on with one phone paired. */
async function sessionWithPhone(choice, withPhone) {
  const player = await startPlayer({ binary: automation, env: choice.env });
  const browser = player.browser;
  let socket = null;
  try {
    await startsAtOnce(browser);
    await resizeInner(browser, 1280, 800);
    await queueAsPlaylist(browser, [wavFile("Floor.wav", 90)]);
    await measured(browser);
    if (withPhone) {
      const port = await freePort();
      const codes = await switchRemoteOn(browser, port);
      const paired = phone(port, codes.control);
      socket = paired.phone.socket;
      await paired.opened;
      await messageAfter(paired.phone, 0, (m) => m.type === "state", "the first state");
      await click(browser, '[data-nav="player"]');
    }
    await clickButton(browser, "Start Session");
    await waitForText(browser, '[data-text="position"]', (t) => t !== "00:00", 10000);
    await sleep(2000);
    return await cpuPercent(player.driverPid);
  } finally {
    socket?.terminate();
    await player.stop();
  }
}

const remoteRows = async (choice) => {
  const off = await sessionWithPhone(choice, false);
  const on = await sessionWithPhone(choice, true);
  return [["CPU playing, one phone paired (% core)", on, off]];
};

if (process.env.PARTS === "remote") {
  console.log(`== lean: the phone remote (CPU over ${measureSeconds} s; floor: the remote off)`);
  for (const choice of CHOICES) {
    const [[name, on, off]] = await remoteRows(choice);
    console.log(
      `${choice.name.padEnd(12)}${name.padEnd(40)}${on.toFixed(1).padStart(8)}${off.toFixed(1).padStart(8)}${(on / off).toFixed(2).padStart(7)}`,
    );
  }
  process.exit(0);
}

const starts = CHOICES.map(() => ({ floor: [], player: [] }));
for (let i = 0; i < runs; i++) {
  // Alternated, so a busy moment of the machine falls on every subject.
  for (const [c, choice] of CHOICES.entries()) {
    starts[c].floor.push(await coldStart(floorBinary, false, choice));
    starts[c].player.push(await coldStart(product, true, choice));
  }
}

/** Every row under one renderer choice: [name, player, floor]. */
async function rowsUnder(choice, start) {
  const floors = {
    wideTone: await floorPlaying(choice, "--tone", WIDE),
    wideClock: await floorPlaying(choice, "--tone-clock", WIDE),
    wideFlash: await floorPlaying(choice, "--tone-flash", WIDE),
    compactTone: await floorPlaying(choice, "--tone", COMPACT),
    compactClock: await floorPlaying(choice, "--tone-clock", COMPACT),
    wideClockFlat: await floorPlaying(choice, "--tone-clock", WIDE, "flat"),
    wideFlashFlat: await floorPlaying(choice, "--tone-flash", WIDE, "flat"),
    compactClockFlat: await floorPlaying(choice, "--tone-clock", COMPACT, "flat"),
  };
  const playing = await playerPlaying(choice);
  const coach = await coachCountdown(choice);
  const boosted = await boostedPlaying(choice);
  const remote = await remoteRows(choice);
  // Each CPU floor has the subject's window size: what WebKit composites grows with the window.
  return [
    [
      "cold start to first paint (ms)",
      median(start.player.map((s) => s.paint)),
      median(start.floor.map((s) => s.paint)),
    ],
    [
      "cold start to the screens drawn (ms)",
      median(start.player.map((s) => s.text)),
      median(start.floor.map((s) => s.paint)),
    ],
    [
      "tree RSS 3 s after first paint (MiB)",
      median(start.player.map((s) => s.rss)),
      median(start.floor.map((s) => s.rss)),
    ],
    ["CPU while playing, wide (% core)", playing.wide, floors.wideTone],
    ["  beside a bare page with a 1 Hz clock", playing.wide, floors.wideClock],
    ["  the same, drawn flat", playing.wide, floors.wideClockFlat],
    ["CPU while playing, compact (% core)", playing.compact, floors.compactTone],
    ["  beside a bare page with a 1 Hz clock", playing.compact, floors.compactClock],
    ["  the same, drawn flat", playing.compact, floors.compactClockFlat],
    ["CPU in the Coach View countdown (% core)", coach, floors.wideTone],
    ["  beside a bare page with a 1 Hz clock", coach, floors.wideClock],
    ["  the same, drawn flat", coach, floors.wideClockFlat],
    ["  beside a bare page flashing its clock", coach, floors.wideFlash],
    ["  the same, drawn flat", coach, floors.wideFlashFlat],
    ["CPU in a gap's countdown, wide (% core)", playing.gap, floors.wideTone],
    ["  beside a bare page flashing its clock", playing.gap, floors.wideFlash],
    ["  the same, drawn flat", playing.gap, floors.wideFlashFlat],
    ["CPU playing a quiet track, boosted (% core)", boosted, floors.wideTone],
    ["  the same beside a track cut by volume alone", boosted, playing.wide],
    ...remote,
  ];
}

const tables = [];
for (const [c, choice] of CHOICES.entries()) tables.push(await rowsUnder(choice, starts[c]));

console.log(
  `== lean: the player beside bare WebKitGTK (${runs} cold starts each, CPU over ${measureSeconds} s)`,
);
const cell = (value, floor) =>
  `${value.toFixed(1).padStart(9)}${floor.toFixed(1).padStart(9)}${(value / floor).toFixed(2).padStart(7)}`;
console.log(`${"".padEnd(46)}${CHOICES.map((c) => `| ${c.name}`.padEnd(25)).join("")}`);
console.log(
  `${"figure".padEnd(46)}${CHOICES.map(() => `|${"player".padStart(8)}${"floor".padStart(9)}${"ratio".padStart(7)}`).join("")}`,
);
for (const [r, [name]] of tables[0].entries()) {
  const cells = tables.map((rows) => `|${cell(rows[r][1], rows[r][2]).slice(1)}`);
  console.log(`${name.padEnd(46)}${cells.join("")}`);
}
