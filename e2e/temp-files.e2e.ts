// WebKit's network process writes each piece of audio the page stores to a temporary file until
// the write completes. A player that quits or is killed while writes are under way must leave
// none of them behind, neither in the temporary folder it was handed nor in its own.
import { readdirSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { inPage, newDataDir, outerTempDir, startPlayer } from "./harness";
import { run, windowBeneath } from "./desktop";
import { pidsUsingFolder, treePids } from "./process-tree";

const APP_ID = "ruv.ovorodaviz.azediru";

/** Every Blob-* file in the folders a player's helpers could write them to. */
function blobFiles(dataDir: string): string[] {
  const folders = [outerTempDir(dataDir), join(dataDir, "cache", APP_ID, "tmp")];
  return folders.flatMap((folder) => {
    try {
      return readdirSync(folder)
        .filter((name) => name.startsWith("Blob-"))
        .map((name) => join(folder, name));
    } catch {
      return [];
    }
  });
}

/** Quits as the menu's Quit does (Ctrl+Q), in this player's own window. */
async function quitFromKeyboard(driverPid: number): Promise<void> {
  for (let attempt = 0; attempt < 5; attempt++) {
    const window = await windowBeneath(driverPid);
    if (window === "") {
      if (attempt === 0) throw new Error("no player window");
      return;
    }
    await run("xdotool", ["windowfocus", window]);
    await run("xdotool", ["key", "--clearmodifiers", "ctrl+q"]);
    // The keys reach the window once it has the focus; pressed again if it is still there.
    for (let wait = 0; wait < 20 && (await windowBeneath(driverPid)) !== ""; wait++) {
      await new Promise((r) => setTimeout(r, 100));
    }
  }
}

async function until(check: () => boolean, what: string): Promise<void> {
  for (let attempt = 0; attempt < 300 && !check(); attempt++) {
    await new Promise((r) => setTimeout(r, 100));
  }
  if (!check()) throw new Error(`${what} never came`);
}

// Puts `count` pieces of audio of `megabytes` each, as the import does, without waiting for them.
const startPuts = (count: number, megabytes: number) => `
  const db = await new Promise((ok, fail) => {
    const open = indexedDB.open("temp-files", 1);
    open.onupgradeneeded = () => open.result.createObjectStore("audio", { keyPath: "id" });
    open.onsuccess = () => ok(open.result);
    open.onerror = () => fail(open.error);
  });
  for (let i = 0; i < ${count}; i++) {
    const bytes = new Uint8Array(${megabytes} * 1024 * 1024).fill(i % 251);
    const tx = db.transaction("audio", "readwrite");
    tx.objectStore("audio").put({ id: "t" + i, file: new Blob([bytes], { type: "audio/wav" }) });
  }
  return true;`;

describe("temporary files of stored audio", () => {
  it("are gone after a quit right after an import", async () => {
    const dataDir = newDataDir();
    const player = await startPlayer({ dataDir });
    await inPage(player.browser, startPuts(40, 2));
    await quitFromKeyboard(player.driverPid);
    await until(() => treePids(player.driverPid).length === 0, "the player's end");
    await player.stop();
    expect(blobFiles(dataDir)).toEqual([]);
  });

  it("left by a killed player are gone once the next one starts", async () => {
    const dataDir = newDataDir();
    const player = await startPlayer({ dataDir });
    await inPage(player.browser, startPuts(8, 64));
    await until(() => blobFiles(dataDir).length > 0, "a temporary file of a put");
    // As a power cut would: the player and every helper at once, mid-write.
    for (const pid of pidsUsingFolder(dataDir)) {
      if (pid !== player.driverPid) process.kill(pid, "SIGKILL");
    }
    await player.stop();
    expect(blobFiles(dataDir).length).toBeGreaterThan(0);

    const next = await startPlayer({ dataDir });
    // The store opens and answers: the start is over.
    expect(await inPage(next.browser, "return typeof indexedDB;")).toBe("object");
    expect(blobFiles(dataDir)).toEqual([]);
    await next.stop();
  });
});
