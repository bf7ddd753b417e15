// The page asks the shell how much room the data store has left; the answer is the free space of
// the store's own file system, as anyone on the machine would read it.
import { statfsSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { inPage, startPlayer, type PlayerSession } from "./harness";
import { queueAsPlaylist } from "./fixtures/page";
import messages from "../pages/desktop/bridge-messages.json";
import { callShell, handlersInPage, sendCall } from "./fixtures/shell-relay";
import { wavFile } from "./fixtures/wav";
import { resizeInner } from "./fixtures/window";

// One player for the file: the room's answers and the bridge's refusals leave nothing behind.
let player: PlayerSession;
beforeAll(async () => {
  player = await startPlayer();
});
afterAll(() => player?.stop());

describe("storageRoom", () => {
  const freeBytes = () => {
    // The test build's store is WebKit's default folder.
    const fs = statfsSync(join(player.dataDir, "data", "webkitgtk"));
    return fs.bavail * fs.bsize;
  };

  it("answers the free bytes of the data store's file system", async () => {
    const answer = await callShell(player.browser, "storageRoom", `"query"`);
    if (answer === "not taken") throw new Error("the relay did not take the question");
    const room = answer.value as { availableBytes: number };
    // Other programs write meanwhile: within 256 MB.
    expect(Math.abs(room.availableBytes - freeBytes())).toBeLessThan(256 * 1024 * 1024);
  });

  it("is what the player asks before it stores an import", async () => {
    // Every answer the relay gives is seen on the page's window, whoever asked.
    await inPage(
      player.browser,
      `window.__roomAnswers = [];
       addEventListener("rivo-shell:answer", (e) => __roomAnswers.push(e.detail));`,
    );
    await resizeInner(player.browser, 1280, 800);
    await queueAsPlaylist(player.browser, [wavFile("tone.wav", 2)]);
    const answers = await inPage<string[]>(player.browser, `return window.__roomAnswers;`);
    const rooms = answers.map((text) => JSON.parse(text)).filter((a) => a.value?.availableBytes);
    expect(rooms.length).toBeGreaterThan(0);
    expect(rooms[0]).toEqual({
      id: expect.any(Number),
      value: { availableBytes: expect.any(Number) },
    });
  });

  it("is out of the page's own reach", async () => {
    expect(await handlersInPage(player.browser)).toEqual([
      "bridge: undefined",
      "mediaControls: undefined",
      "storageRoom: undefined",
    ]);
  });

  it.each([
    ["another word", `"size"`, 'storageRoom answers "query" only'],
    ["an object", `{ query: true }`, "storageRoom takes string"],
    ["a large array", `Array.from(new Uint8Array(1024))`, "storageRoom takes string"],
    ["nothing", `null`, "storageRoom takes string"],
  ])("refuses %s", async (_what, question, error) => {
    const answer = await callShell(player.browser, "storageRoom", question);
    expect(answer).toEqual({ id: expect.any(Number), error });
  });
});

// Whatever a page script hands the bridge, the shell answers with an error or not at all.
describe("the bridge", () => {
  it.each([
    ["text that is not JSON", `"query"`, null, "not a call"],
    [
      "a call without an id",
      `JSON.stringify({ method: "storageRoom", argument: "query" })`,
      null,
      "a call needs a number for its id",
    ],
    [
      "a method the shell does not have",
      `JSON.stringify({ id: 900007, method: "eval", argument: "" })`,
      900007,
      "no such method",
    ],
  ])("refuses %s", async (_what, text, id, error) => {
    expect(await sendCall(player.browser, text, id)).toEqual({ id, error });
  });

  // An argument of the wrong shape is refused before any method runs, but only by a method the
  // shell has: so every method of the list answers, and none does anything.
  it.each(messages.methods.map((method) => [method.name, method.argument]))(
    "has the listed method %s, taking %s",
    async (name, shape) => {
      const wrong = shape === "string" ? "42" : `"not ${shape}"`;
      const answer = await callShell(player.browser, name, wrong);
      expect(answer).toEqual({ id: expect.any(Number), error: `${name} takes ${shape}` });
    },
  );

  it("leaves a runaway call unread, and answers the next", async () => {
    // The relay drops it unsent (the page's own bridge never sends one), so only the next call
    // is answered.
    const answered = await inPage<unknown[]>(
      player.browser,
      `const seen = [];
       const call = (id, argument) =>
         dispatchEvent(new CustomEvent("rivo-shell:call", {
           detail: JSON.stringify({ id, method: "storageRoom", argument }),
           cancelable: true,
         }));
       const next = new Promise((resolve) =>
         addEventListener("rivo-shell:answer", (e) => {
           const answer = JSON.parse(e.detail);
           if (answer.id === 900008 || answer.id === 900009) seen.push(answer.id);
           if (answer.id === 900009) resolve();
         }),
       );
       call(900008, "x".repeat(1 << 20));
       call(900009, "query");
       await next;
       return seen;`,
    );
    expect(answered).toEqual([900009]);
  });
});
