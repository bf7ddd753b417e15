// The page asks the shell how much room the data store has left; the answer is the free space of
// the store's own file system, as anyone on the machine would read it.
import { statfsSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { inPage, startPlayer, type PlayerSession } from "./harness";

describe("storageRoom", () => {
  let player: PlayerSession;
  beforeAll(async () => {
    player = await startPlayer();
  });
  afterAll(() => player?.stop());

  it("answers the free bytes of the data store's file system", async () => {
    const answer = await inPage<{ availableBytes: number }>(
      player.browser,
      `return await window.webkit.messageHandlers.storageRoom.postMessage("query");`,
    );
    // The test build's store is WebKit's default folder.
    const fs = statfsSync(join(player.dataDir, "data", "webkitgtk"));
    const free = fs.bavail * fs.bsize;
    // Other programs write meanwhile: within 256 MB.
    expect(Math.abs(answer.availableBytes - free)).toBeLessThan(256 * 1024 * 1024);
  });

  it.each([
    ["another word", `"size"`],
    ["an object", `{ query: true }`],
    ["a large array", `new Uint8Array(1024)`],
  ])("refuses %s", async (_what, message) => {
    const outcome = await inPage<string>(
      player.browser,
      `try {
        await window.webkit.messageHandlers.storageRoom.postMessage(${message});
        return "answered";
      } catch (error) {
        return "refused";
      }`,
    );
    expect(outcome).toBe("refused");
  });
});
