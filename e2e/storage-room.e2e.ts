// The page asks the shell how much room the data store has left; the answer is the free space of
// the store's own file system, as anyone on the machine would read it.
import { statfsSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { inPage, startPlayer, type PlayerSession } from "./harness";
import { queueAsPlaylist } from "./fixtures/page";
import { askRoom, handlersInPage } from "./fixtures/shell-relay";
import { wavFile } from "./fixtures/wav";
import { resizeInner } from "./fixtures/window";

describe("storageRoom", () => {
  let player: PlayerSession;
  beforeAll(async () => {
    player = await startPlayer();
  });
  afterAll(() => player?.stop());

  const freeBytes = () => {
    // The test build's store is WebKit's default folder.
    const fs = statfsSync(join(player.dataDir, "data", "webkitgtk"));
    return fs.bavail * fs.bsize;
  };

  it("answers the free bytes of the data store's file system", async () => {
    const answer = await askRoom(player.browser, `"query"`);
    if (answer === "not taken") throw new Error("the relay did not take the question");
    // Other programs write meanwhile: within 256 MB.
    expect(Math.abs(answer.availableBytes! - freeBytes())).toBeLessThan(256 * 1024 * 1024);
  });

  it("is what the player asks before it stores an import", async () => {
    // Every answer the relay gives is seen on the page's window, whoever asked.
    await inPage(
      player.browser,
      `window.__roomAnswers = [];
       addEventListener("rivo-shell:storage-room-answer", (e) => __roomAnswers.push(e.detail));`,
    );
    await resizeInner(player.browser, 1280, 800);
    await queueAsPlaylist(player.browser, [wavFile("tone.wav", 2)]);
    const answers = await inPage<string[]>(player.browser, `return window.__roomAnswers;`);
    expect(answers.length).toBeGreaterThan(0);
    expect(JSON.parse(answers[0]!)).toEqual({ availableBytes: expect.any(Number) });
  });

  it("is out of the page's own reach", async () => {
    expect(await handlersInPage(player.browser)).toEqual([
      "mediaControls: undefined",
      "storageRoom: undefined",
    ]);
  });

  it.each([
    ["another word", `"size"`],
    ["an object", `{ query: true }`],
    ["a large array", `new Uint8Array(1024)`],
  ])("refuses %s", async (_what, question) => {
    const answer = await askRoom(player.browser, question);
    expect(answer).toEqual({ error: 'storageRoom answers "query" only' });
  });
});
