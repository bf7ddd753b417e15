import { describe, expect, it } from "vitest";
import type { StorageProgress } from "./database";
import { progressText } from "./storage-notices";

const MB = 1024 * 1024;

describe("the progress line of a load or a store", () => {
  it.each<[string, StorageProgress | null, string | null]>([
    ["nothing running", null, null],
    ["no tracks counted", { task: "storing", done: 0, total: 0 }, null],
    ["a load starting", { task: "loading", done: 0, total: 20 }, "Loading audio 1 of 20…"],
    [
      "a load on its last track",
      { task: "loading", done: 19, total: 20 },
      "Loading audio 20 of 20…",
    ],
    ["counts past the total", { task: "loading", done: 25, total: 20 }, "Loading audio 20 of 20…"],
    [
      "a store of one large file starting",
      { task: "storing", done: 0, total: 1, bytesDone: 0, bytesTotal: 500 * MB },
      "Storing audio 1 of 1… 0 %",
    ],
    [
      "two fifths of its bytes kept",
      { task: "storing", done: 0, total: 1, bytesDone: 200 * MB, bytesTotal: 500 * MB },
      "Storing audio 1 of 1… 40 %",
    ],
    [
      "a byte short of the end is not yet all",
      { task: "storing", done: 0, total: 1, bytesDone: 500 * MB - 1, bytesTotal: 500 * MB },
      "Storing audio 1 of 1… 99 %",
    ],
    [
      "every byte kept, the read-back still running",
      { task: "storing", done: 0, total: 2, bytesDone: 8 * MB, bytesTotal: 8 * MB },
      "Storing audio 1 of 2… 100 %",
    ],
    [
      "bytes of empty files only",
      { task: "storing", done: 0, total: 2, bytesDone: 0, bytesTotal: 0 },
      "Storing audio 1 of 2…",
    ],
  ])("%s", (_, progress, text) => {
    expect(progressText(progress)).toBe(text);
  });
});
