// Sending a playlist to the session in the real player, as a coach does it: WAV files on the disk
// are picked into a new playlist, stored, sent to the session and measured for levelling. Prints
// the data folder's size and the peak memory of every process of the player beside the raw size
// of the audio and beside an idle player's peak, and the page's longest freeze beside the same
// for a track of 1 MB; then restarts the player and times "Start Session" to sound, beside the
// same for a track of 1 MB.
import { execFileSync } from "node:child_process";
import {
  closeSync,
  mkdtempSync,
  openSync,
  readdirSync,
  readFileSync,
  rmSync,
  writeSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { inPage, newDataDir, startPlayer } from "../../e2e/harness.ts";

const MB = 1024 * 1024;

/**
 * Peak resident memory (VmHWM) of every process started for this data folder, in bytes: the
 * total, and each process by name (the player, WebKit's web and network processes, the driver).
 */
export function peakMemory(dataDir) {
  let total = 0;
  const byName = {};
  for (const pid of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      if (!readFileSync(`/proc/${pid}/environ`, "latin1").includes(dataDir)) continue;
      const status = readFileSync(`/proc/${pid}/status`, "utf8");
      const bytes = Number(/VmHWM:\s+(\d+) kB/.exec(status)?.[1] ?? 0) * 1024;
      const name = /Name:\s+(\S+)/.exec(status)?.[1] ?? pid;
      total += bytes;
      byName[name] = (byName[name] ?? 0) + bytes;
    } catch {
      // gone meanwhile, or not ours to read
    }
  }
  return { total, byName };
}

/** A 44.1 kHz stereo 16-bit WAV of a quiet tone, `megabytes` long, written piece by piece. */
export function writeWav(path, megabytes, frequency) {
  const rate = 44100;
  const second = Buffer.alloc(rate * 4);
  for (let i = 0; i < rate; i++) {
    const value = Math.round(Math.sin((2 * Math.PI * frequency * i) / rate) * 6000);
    second.writeInt16LE(value, i * 4);
    second.writeInt16LE(value, i * 4 + 2);
  }
  const data = Math.floor((megabytes * MB - 44) / 4) * 4;
  const header = Buffer.alloc(44);
  header.write("RIFF", 0, "ascii");
  header.writeUInt32LE(36 + data, 4);
  header.write("WAVEfmt ", 8, "ascii");
  header.writeUInt32LE(16, 16);
  header.writeUInt16LE(1, 20);
  header.writeUInt16LE(2, 22);
  header.writeUInt32LE(rate, 24);
  header.writeUInt32LE(rate * 4, 28);
  header.writeUInt16LE(4, 32);
  header.writeUInt16LE(16, 34);
  header.write("data", 36, "ascii");
  header.writeUInt32LE(data, 40);
  const fd = openSync(path, "w");
  try {
    writeSync(fd, header);
    for (let left = data; left > 0; left -= second.length) {
      writeSync(fd, second, 0, Math.min(left, second.length));
    }
  } finally {
    closeSync(fd);
  }
  return 44 + data;
}

/** Runs `reduce` (a function's text over the store's records) in the page; `empty` without the store. */
const overRecords = (browser, store, reduce, empty) =>
  inPage(
    browser,
    `const db = await new Promise((ok, fail) => {
       const r = indexedDB.open("rivo-player-db");
       r.onsuccess = () => ok(r.result); r.onerror = () => fail(r.error);
     });
     try {
       if (!db.objectStoreNames.contains("${store}")) return ${JSON.stringify(empty)};
       const records = await new Promise((ok, fail) => {
         const r = db.transaction("${store}").objectStore("${store}").getAll();
         r.onsuccess = () => ok(r.result); r.onerror = () => fail(r.error);
       });
       return (${reduce})(records);
     } finally { db.close(); }`,
  );

const count = (browser, store) =>
  overRecords(
    browser,
    store,
    "(records) => records.reduce((n, record) => n + (Array.isArray(record.tracks) ? record.tracks.length : 1), 0)",
    0,
  );

const click = (browser, selector) =>
  browser.execute((s) => document.querySelector(s)?.click(), selector);

const clickButton = (browser, label) =>
  browser.execute((text) => {
    const button = [...document.querySelectorAll("button")].find(
      (b) => b.textContent?.trim() === text,
    );
    button?.click();
    return !!button;
  }, label);

const quiet = (browser) =>
  browser.execute(
    () =>
      !document.querySelector("[data-storage-progress]") &&
      !document.querySelector("[data-storage-notice]"),
  );

const notice = (browser) =>
  browser.execute(() =>
    [...document.querySelectorAll("[data-storage-notice]")].map((e) => e.textContent).join(" "),
  );

/** WebKit's helpers may still be writing their caches for a moment after the player ends. */
function removeFolderOnceUnused(dataDir) {
  try {
    rmSync(dataDir, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  } catch {
    // a leftover temporary folder is harmless
  }
}

export async function until(check, what, timeout = 20 * 60 * 1000) {
  const start = Date.now();
  for (;;) {
    if (await check()) return;
    if (Date.now() - start > timeout) throw new Error(`${what} never happened`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

/** The wide layout, where the navigation and the queue live. */
export async function wide(browser) {
  for (let attempt = 0; attempt < 5; attempt++) {
    const [width, height] = await browser.execute(() => [innerWidth, innerHeight]);
    if (width === 1280 && height === 800) break;
    const size = await browser.getWindowSize();
    await browser.setWindowSize(size.width + 1280 - width, size.height + 800 - height);
    await until(
      async () => (await browser.execute(() => innerWidth)) !== width,
      "a resize",
      3000,
    ).catch(() => {});
  }
  await until(
    () => browser.execute(() => !!document.querySelector('[data-layout="wide"] [data-nav]')),
    "the wide layout",
    30000,
  );
}

async function open(dataDir) {
  const player = await startPlayer({ dataDir });
  await player.browser.setTimeout({ script: 15 * 60 * 1000 });
  await wide(player.browser);
  return player;
}

/** Picks the files as a playlist, sends it to the session; returns the seconds each step took. */
export async function send(browser, paths) {
  const start = Date.now();
  await click(browser, '[data-nav="playlists"]');
  const input = await browser.$('[data-picker="playlists"]');
  await input.addValue(paths.join("\n"));
  await until(async () => (await count(browser, "savedPlaylists")) === paths.length, "storing");
  const stored = Date.now();
  await until(() => clickButton(browser, "Send to Session"), "Send to Session");
  // An empty queue is replaced without asking; one that holds routines asks first.
  await until(
    async () =>
      (await clickButton(browser, "Yes, Replace")) ||
      (await count(browser, "currentQueue")) === paths.length,
    "the queue replaced",
  );
  await until(async () => (await count(browser, "currentQueue")) === paths.length, "queueing");
  await until(() => quiet(browser), "a quiet notice area");
  return { storeSeconds: (stored - start) / 1000, sendSeconds: (Date.now() - stored) / 1000 };
}

/**
 * Starts timing the page's thread: each stretch over 100 ms in which a 10 ms timer could not run,
 * as [seconds since the watch began, milliseconds], and the longest stretch of all.
 */
const watchFreezes = (browser) =>
  browser.execute(() => {
    const begun = performance.now();
    let last = begun;
    window.__freezes = { longest: 0, over100: [] };
    setInterval(() => {
      const now = performance.now();
      const gap = now - last;
      window.__freezes.longest = Math.max(window.__freezes.longest, gap);
      if (gap > 100) window.__freezes.over100.push([(last - begun) / 1000, gap]);
      last = now;
    }, 10);
  });

const freezes = (browser) => browser.execute(() => window.__freezes);

/** The stretches over 100 ms as "at s: ms", the longest few. */
const freezeList = (list) =>
  [...list]
    .sort((a, b) => b[1] - a[1])
    .slice(0, 6)
    .map(([at, ms]) => `${at.toFixed(1)} s: ${ms.toFixed(0)} ms`)
    .join(", ");

/** Seconds until every queued track carries its measurement; null when it never did. */
async function analysed(browser, tracks) {
  const start = Date.now();
  const done = () =>
    overRecords(
      browser,
      "currentQueue",
      `(records) => records.filter((record) => Array.isArray(record.peaks)).length === ${tracks}`,
      false,
    );
  try {
    await until(done, "the analysis", 10 * 60 * 1000);
    return (Date.now() - start) / 1000;
  } catch {
    return null;
  }
}

/** After a restart: seconds from pressing start to the element reporting that it plays. */
async function startToSound(browser) {
  await click(browser, '[data-nav="player"]');
  await until(
    () => browser.execute(() => document.querySelectorAll("[data-queue-row]").length > 0),
    "the queue after the restart",
  );
  // The element is the page's own, outside the document: caught as it is asked to play.
  await browser.execute(() => {
    const play = HTMLMediaElement.prototype.play;
    HTMLMediaElement.prototype.play = function () {
      window.__benchAudio = this;
      return play.call(this);
    };
  });
  const start = Date.now();
  await click(browser, "[data-main-button]");
  // Sound: the element's clock has moved.
  await until(() => browser.execute(() => (window.__benchAudio?.currentTime ?? 0) > 0), "sound");
  return (Date.now() - start) / 1000;
}

async function measureCase(c) {
  const folder = mkdtempSync(join(tmpdir(), "rivo-bench-audio-"));
  const dataDir = newDataDir();
  try {
    const paths = [];
    let rawBytes = 0;
    for (let i = 0; i < c.tracks; i++) {
      const path = join(folder, `Track ${String(i + 1).padStart(2, "0")}.wav`);
      rawBytes += writeWav(path, c.megabytes, 330 + 20 * i);
      paths.push(path);
    }
    const first = await open(dataDir);
    let times;
    let peak;
    try {
      await watchFreezes(first.browser);
      times = await send(first.browser, paths);
      times.notice = await notice(first.browser);
      times.analysedSeconds = await analysed(first.browser, paths.length);
      const seen = await freezes(first.browser);
      times.freezeMs = seen.longest;
      times.freezes = seen.over100;
      peak = peakMemory(dataDir);
    } finally {
      await first.stop();
    }
    const disk = Number(
      execFileSync("du", ["-sb", join(dataDir, "data")])
        .toString()
        .split("\t")[0],
    );
    // The folder goes before the restart: the player must play from its own copy.
    rmSync(folder, { recursive: true, force: true });
    const second = await open(dataDir);
    let toSound;
    let restartPeak;
    try {
      toSound = await startToSound(second.browser);
      restartPeak = peakMemory(dataDir);
    } finally {
      await second.stop();
    }
    return { rawBytes, disk, peak, restartPeak, toSound, ...times };
  } finally {
    rmSync(folder, { recursive: true, force: true });
    removeFolderOnceUnused(dataDir);
  }
}

/** An idle player's peak, the floor of the memory figures. */
async function idlePeak() {
  const dataDir = newDataDir();
  try {
    const player = await open(dataDir);
    await player.browser.pause(2000);
    const peak = peakMemory(dataDir);
    await player.stop();
    return peak;
  } finally {
    removeFolderOnceUnused(dataDir);
  }
}

export async function storedAudio(small) {
  const mb = (n) => (n / MB).toFixed(0);
  const processes = (peak) =>
    Object.entries(peak.byName)
      .map(([name, bytes]) => `${name} ${mb(bytes)}`)
      .join(", ");
  const cases = small
    ? [{ name: "20 × 1 MB", tracks: 20, megabytes: 1 }]
    : [
        { name: "20 × 4 MB", tracks: 20, megabytes: 4 },
        { name: "1 × 500 MB", tracks: 1, megabytes: 500 },
      ];
  const idle = await idlePeak();
  const floor = await measureCase({ name: "1 × 1 MB", tracks: 1, megabytes: 1 });
  console.log(
    "\n== sending a playlist to the session in the player: files picked from the disk, stored, sent",
  );
  console.log(`idle player peak ${mb(idle.total)} MB (${processes(idle)})`);
  console.log(`start to sound after a restart with 1 MB: ${floor.toSound.toFixed(1)} s`);
  console.log(
    `longest freeze of the page with 1 MB: ${floor.freezeMs.toFixed(0)} ms ` +
      `(over 100 ms at ${freezeList(floor.freezes) || "none"}), measured in ` +
      `${floor.analysedSeconds ?? "—"} s`,
  );
  console.log(
    `${"case".padEnd(12)}${"raw MB".padStart(8)}${"disk MB".padStart(9)}${"disk/raw".padStart(10)}` +
      `${"peak MB".padStart(9)}${"over idle".padStart(10)}${"/raw".padStart(6)}` +
      `${"store s".padStart(9)}${"send s".padStart(8)}${"measured s".padStart(12)}` +
      `${"freeze ms".padStart(11)}${"/1 MB".padStart(7)}` +
      `${"restart peak".padStart(14)}${"over idle".padStart(10)}${"to sound s".padStart(12)}` +
      `${"/1 MB".padStart(7)}`,
  );
  for (const c of cases) {
    const r = await measureCase(c);
    const over = r.peak.total - idle.total;
    console.log(
      `${c.name.padEnd(12)}${mb(r.rawBytes).padStart(8)}${mb(r.disk).padStart(9)}` +
        `${(r.disk / r.rawBytes).toFixed(2).padStart(10)}${mb(r.peak.total).padStart(9)}` +
        `${mb(over).padStart(10)}${(over / r.rawBytes).toFixed(2).padStart(6)}` +
        `${r.storeSeconds.toFixed(1).padStart(9)}${r.sendSeconds.toFixed(1).padStart(8)}` +
        `${(r.analysedSeconds === null ? "never" : r.analysedSeconds.toFixed(1)).padStart(12)}` +
        `${r.freezeMs.toFixed(0).padStart(11)}` +
        `${(r.freezeMs / Math.max(1, floor.freezeMs)).toFixed(1).padStart(7)}` +
        `${mb(r.restartPeak.total).padStart(14)}${mb(r.restartPeak.total - idle.total).padStart(10)}` +
        `${r.toSound.toFixed(1).padStart(12)}` +
        `${(r.toSound / Math.max(0.1, floor.toSound)).toFixed(1).padStart(7)}` +
        (r.notice ? `  (${r.notice})` : ""),
    );
    console.log(`  peak MB by process, sending: ${processes(r.peak)}`);
    console.log(
      `  freezes over 100 ms from the pick on: ${r.freezes.length}` +
        (r.freezes.length > 0 ? ` (longest at ${freezeList(r.freezes)})` : ""),
    );
    // Measuring begins as the tracks land and goes on after the audio is stored.
    const afterStoring = r.freezes.filter(([at]) => at > r.storeSeconds);
    console.log(
      `  after the audio was stored (${r.storeSeconds.toFixed(1)} s on): ${afterStoring.length}` +
        (afterStoring.length > 0 ? ` (longest at ${freezeList(afterStoring)})` : ""),
    );
    console.log(`  after the restart: ${processes(r.restartPeak)}`);
  }
}
