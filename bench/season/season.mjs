// A coach's season in the real player: N routines picked from the disk as playlists of 10, stored,
// measured (loudness and waveform), then the player started again on that library. Each figure is
// printed beside its floor: the disk's own write speed measured in the same run (dd), real time for
// measuring, and the empty player (N = 0) for start-up and memory.
// Run under an X server (scripts/bench starts one). SEASON_N="0 30 100" picks the sizes;
// SEASON_SECONDS sets the length of the short tracks used above 30 routines (3 s unless told),
// so the disk and the machine's memory stay modest; up to 30 routines the tracks are 60 s.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { inPage, newDataDir, removeFolderOnceUnused, startPlayer } from "../../e2e/harness.ts";
import { peakMemory, until, wide, writeWav } from "../webview/stored-audio-run.mjs";

const MB = 1024 * 1024;
const sizes = (process.env.SEASON_N ?? "0 30 100 300 1000").split(" ").map(Number);
const shortSeconds = Number(process.env.SEASON_SECONDS ?? 3);
const PER_PLAYLIST = 10;
const secondsFor = (n) => (n <= 30 ? 60 : shortSeconds);
// 44.1 kHz stereo 16-bit.
const megabytesFor = (seconds) => (seconds * 44100 * 4 + 44) / MB;

/** Processes started for this data folder (the player, WebKit's helpers, the driver). */
function ours(dataDir) {
  const pids = [];
  for (const pid of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      if (readFileSync(`/proc/${pid}/environ`, "latin1").includes(dataDir)) pids.push(pid);
    } catch {
      // gone meanwhile, or not ours to read
    }
  }
  return pids;
}

/** Resident memory now, and bytes read through read calls so far, of the tree; by process name. */
function treeNow(dataDir) {
  let rss = 0;
  let read = 0;
  const rssByName = {};
  const anonByName = {};
  for (const pid of ours(dataDir)) {
    try {
      const status = readFileSync(`/proc/${pid}/status`, "utf8");
      const bytes = Number(/VmRSS:\s+(\d+) kB/.exec(status)?.[1] ?? 0) * 1024;
      const anon = Number(/RssAnon:\s+(\d+) kB/.exec(status)?.[1] ?? 0) * 1024;
      const name = /Name:\s+(\S+)/.exec(status)?.[1] ?? pid;
      rss += bytes;
      rssByName[name] = (rssByName[name] ?? 0) + bytes;
      anonByName[name] = (anonByName[name] ?? 0) + anon;
      read += Number(/rchar:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/io`, "utf8"))?.[1] ?? 0);
    } catch {
      // gone meanwhile
    }
  }
  return { rss, read, rssByName, anonByName };
}

/** The tree's resident memory sampled every 200 ms until `stop()`; the highest sum seen. */
function sampleTree(dataDir) {
  let peak = 0;
  const timer = setInterval(() => {
    peak = Math.max(peak, treeNow(dataDir).rss);
  }, 200);
  return () => {
    clearInterval(timer);
    return Math.max(peak, treeNow(dataDir).rss);
  };
}

/** The disk's write speed where the data folders live, MB/s: 512 MB written and synced by dd. */
function diskWriteSpeed() {
  const folder = mkdtempSync(join(tmpdir(), "rivo-season-dd-"));
  try {
    const result = execFileSync(
      "sh",
      [
        "-c",
        `dd if=/dev/zero of="${join(folder, "probe")}" bs=1M count=512 conv=fdatasync 2>&1 >/dev/null`,
      ],
      { encoding: "utf8" },
    );
    // dd reports on standard error: "… copied, 0.25 s, 2.1 GB/s".
    return 512 / Number(/([\d.]+) s,/.exec(result)?.[1] ?? NaN);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

/** Tracks in the stored playlists, and how many of them carry their measurement. */
const storedCounts = (browser) =>
  inPage(
    browser,
    `const db = await new Promise((ok, fail) => {
       const r = indexedDB.open("rivo-player-db");
       r.onsuccess = () => ok(r.result); r.onerror = () => fail(r.error);
     });
     try {
       if (!db.objectStoreNames.contains("savedPlaylists")) return { tracks: 0, measured: 0 };
       const records = await new Promise((ok, fail) => {
         const r = db.transaction("savedPlaylists").objectStore("savedPlaylists").getAll();
         r.onsuccess = () => ok(r.result); r.onerror = () => fail(r.error);
       });
       const tracks = records.flatMap((record) => record.tracks ?? []);
       return { tracks: tracks.length, measured: tracks.filter((t) => Array.isArray(t.peaks)).length };
     } finally { db.close(); }`,
  );

const cardCount = (browser) =>
  browser.execute(() => document.querySelectorAll("[data-playlist-card]").length);

const storing = (browser) =>
  browser.execute(() => !!document.querySelector("[data-storage-progress]"));

/** Picks the files as playlists of ten; seconds to the cards shown, the audio stored, measured. */
async function importSeason(browser, paths, dataDir) {
  const playlists = Math.ceil(paths.length / PER_PLAYLIST);
  await browser.execute(() => document.querySelector('[data-nav="playlists"]')?.click());
  const input = await browser.$('[data-picker="playlists"]');
  const stopSampling = sampleTree(dataDir);
  const start = Date.now();
  for (let i = 0; i < playlists; i++) {
    await input.addValue(paths.slice(i * PER_PLAYLIST, (i + 1) * PER_PLAYLIST).join("\n"));
    // Each pick is named from the count of playlists at its moment: one at a time.
    await until(async () => (await cardCount(browser)) >= i + 1, "a card", 10 * 60 * 1000);
  }
  const cards = (Date.now() - start) / 1000;
  let seen = { tracks: 0, measured: 0 };
  let stored = null;
  let measured = null;
  await until(
    async () => {
      seen = await storedCounts(browser);
      const now = (Date.now() - start) / 1000;
      if (stored === null && seen.tracks === paths.length && !(await storing(browser))) {
        stored = now;
      }
      if (measured === null && seen.measured === paths.length) measured = now;
      return stored !== null && measured !== null;
    },
    "storing and measuring",
    60 * 60 * 1000,
  );
  const peak = stopSampling();
  return { cards, stored, measured, peak };
}

/** Waits for the tree to settle (memory given back), at most 30 s; its memory then. */
async function settled(dataDir) {
  let last = treeNow(dataDir);
  for (let i = 0; i < 30; i++) {
    await new Promise((r) => setTimeout(r, 1000));
    const now = treeNow(dataDir);
    if (Math.abs(now.rss - last.rss) < 5 * MB && i >= 5) return now;
    last = now;
  }
  return last;
}

/**
 * A start on this data folder: seconds from the start to the stored lists on screen (the
 * Playlists page's cards, or its empty state for none), whether "No playlists yet" showed before
 * the cards, the bytes the tree had read by then, and its peak memory.
 */
async function startUp(dataDir, playlists) {
  const began = Date.now();
  const player = await startPlayer({ dataDir });
  try {
    await player.browser.setTimeout({ script: 5 * 60 * 1000 });
    const seen = await inPage(
      player.browser,
      `const want = ${playlists};
       let falseEmpty = false;
       let first = null;
       for (;;) {
         const cards = document.querySelectorAll("[data-playlist-card]");
         const empty = document.body.textContent.includes("No playlists yet");
         if (want > 0 && empty) falseEmpty = true;
         // The first screen is whole once every card is there or the cards reach past its bottom.
         const last = cards[cards.length - 1];
         if (first === null && (want > 0 ? cards.length >= want ||
             (last && last.getBoundingClientRect().top > innerHeight) : empty)) {
           first = performance.now();
         }
         if (want > 0 ? cards.length >= want : empty) {
           return { firstMs: first, ms: performance.now(), falseEmpty };
         }
         await new Promise((r) => requestAnimationFrame(r));
       }`,
    );
    const shownSeconds = (Date.now() - began) / 1000;
    const tree = treeNow(dataDir);
    const peak = peakMemory(dataDir).total;
    return {
      firstMs: seen.firstMs,
      pageMs: seen.ms,
      shownSeconds,
      falseEmpty: seen.falseEmpty,
      read: tree.read,
      peak,
    };
  } finally {
    await player.stop();
  }
}

async function season(n) {
  const folder = mkdtempSync(join(tmpdir(), "rivo-season-audio-"));
  const dataDir = newDataDir();
  try {
    const seconds = secondsFor(n);
    const paths = [];
    let rawBytes = 0;
    for (let i = 0; i < n; i++) {
      const path = join(folder, `Routine ${String(i + 1).padStart(4, "0")}.wav`);
      rawBytes += writeWav(path, megabytesFor(seconds), 220 + (i % 40) * 15);
      paths.push(path);
    }
    let imported = { cards: 0, stored: 0, measured: 0, peak: 0 };
    let after = null;
    const first = await startPlayer({ dataDir });
    try {
      await first.browser.setTimeout({ script: 5 * 60 * 1000 });
      await wide(first.browser);
      if (n > 0) imported = await importSeason(first.browser, paths, dataDir);
      else
        await first.browser.execute(() =>
          document.querySelector('[data-nav="playlists"]')?.click(),
        );
      after = await settled(dataDir);
    } finally {
      await first.stop();
    }
    // The first start after storing also replays the store's journal; the second shows the steady cost.
    const start = await startUp(dataDir, Math.ceil(n / PER_PLAYLIST));
    const again = await startUp(dataDir, Math.ceil(n / PER_PLAYLIST));
    return { n, seconds, rawBytes, imported, after, start, again };
  } finally {
    rmSync(folder, { recursive: true, force: true });
    await removeFolderOnceUnused(dataDir);
  }
}

const disk = diskWriteSpeed();
const rows = [];
for (const n of sizes) rows.push(await season(n));
const empty = rows.find((r) => r.n === 0) ?? (await season(0));
const mb = (bytes) => (bytes / MB).toFixed(0);
const ratio = (value, floor) =>
  floor > 0 && Number.isFinite(value) ? (value / floor).toFixed(2) : "—";
const cell = (text, width) => String(text).padStart(width);

console.log(
  `== season: routines picked as playlists of ${PER_PLAYLIST}, stored, measured, started again ` +
    `(disk: dd ${disk.toFixed(0)} MB/s; tracks of 60 s up to 30 routines, ${shortSeconds} s above)`,
);
console.log(
  `${"N".padStart(5)}${"s/track".padStart(8)}${"raw MB".padStart(8)}` +
    `${"cards s".padStart(9)}${"stored s".padStart(10)}${"MB/s".padStart(7)}${"/disk".padStart(7)}` +
    `${"measured s".padStart(12)}${"audio s".padStart(9)}${"×real".padStart(7)}` +
    `${"peak MB".padStart(9)}${"settled".padStart(9)}${"/empty".padStart(8)}` +
    `${"over".padStart(6)}${"/300".padStart(6)}${"net MB".padStart(8)}${"anon".padStart(6)}` +
    `${"web MB".padStart(8)}`,
);
for (const r of rows) {
  const stored = r.imported.stored;
  const speed = stored > 0 ? r.rawBytes / MB / stored : NaN;
  const audioSeconds = r.n * r.seconds;
  // /proc cuts process names to 15 characters.
  const net = r.after.rssByName.WebKitNetworkPr ?? 0;
  const netAnon = r.after.anonByName.WebKitNetworkPr ?? 0;
  // The goal: the settled tree within 300 MB of the idle (empty) player.
  const over = r.after.rss - empty.after.rss;
  console.log(
    `${cell(r.n, 5)}${cell(r.seconds, 8)}${cell(mb(r.rawBytes), 8)}` +
      `${cell(r.imported.cards.toFixed(1), 9)}${cell((stored ?? 0).toFixed(1), 10)}` +
      `${cell(Number.isFinite(speed) ? speed.toFixed(0) : "—", 7)}${cell(ratio(speed, disk), 7)}` +
      `${cell((r.imported.measured ?? 0).toFixed(1), 12)}${cell(audioSeconds, 9)}` +
      `${cell(ratio(r.imported.measured, audioSeconds), 7)}` +
      `${cell(mb(r.imported.peak), 9)}${cell(mb(r.after.rss), 9)}` +
      `${cell(ratio(r.after.rss, empty.after.rss), 8)}` +
      `${cell(mb(over), 6)}${cell(ratio(over, 300 * MB), 6)}${cell(mb(net), 8)}${cell(mb(netAnon), 6)}` +
      `${cell(mb(r.after.rssByName.WebKitWebProces ?? 0), 8)}`,
  );
}
for (const [which, label] of [
  ["start", "first start after storing"],
  ["again", "second start"],
]) {
  console.log(
    `\n${label}\n${"start-up N".padStart(10)}${"1st screen".padStart(11)}${"/empty".padStart(8)}` +
      `${"all cards".padStart(10)}${"/empty".padStart(8)}` +
      `${"to shown s".padStart(12)}${"/empty".padStart(8)}${"read MB".padStart(9)}` +
      `${"over empty".padStart(12)}${"per track".padStart(11)}${"peak MB".padStart(9)}` +
      `${"/empty".padStart(8)}${"false empty".padStart(13)}`,
  );
  const floor = empty[which];
  for (const r of rows) {
    const s = r[which];
    const over = s.read - floor.read;
    console.log(
      `${cell(r.n, 10)}${cell(s.firstMs.toFixed(0), 11)}${cell(ratio(s.firstMs, floor.firstMs), 8)}` +
        `${cell(s.pageMs.toFixed(0), 10)}${cell(ratio(s.pageMs, floor.pageMs), 8)}` +
        `${cell(s.shownSeconds.toFixed(2), 12)}${cell(ratio(s.shownSeconds, floor.shownSeconds), 8)}` +
        `${cell(mb(s.read), 9)}${cell((over / MB).toFixed(1), 12)}` +
        `${cell(r.n > 0 ? (over / MB / r.n).toFixed(3) : "—", 11)}` +
        `${cell(mb(s.peak), 9)}${cell(ratio(s.peak, floor.peak), 8)}` +
        `${cell(r.n > 0 ? (s.falseEmpty ? "yes" : "no") : "—", 13)}`,
    );
  }
}
console.log(
  "(1st screen: ms from the page's start until the Playlists page's cards fill the window, or " +
    "its empty state for N = 0, goal 1.2× the empty player; all cards: until every card is drawn; " +
    "read: bytes the tree read through read calls by then; settled: the tree's memory once idle " +
    "after measuring, over the empty player's beside the goal of 300 MB; net: WebKit's network process then, anon: of it, the memory no file backs; web: the page's process then)",
);
