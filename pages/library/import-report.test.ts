import { beforeEach, describe, expect, it } from "vitest";
import {
  createImportReport,
  HANDFUL,
  progressText,
  skippedText,
  type ImportReport,
  type Skipped,
} from "./import-report";

let report: ImportReport;
beforeEach(() => {
  report = createImportReport();
});

const notAudio = (name: string): Skipped => ({ name, reason: "not audio" });
const unread = (name: string): Skipped => ({ name, reason: "could not be read" });
const many = (n: number) => Array.from({ length: n }, (_, i) => notAudio(`${i + 1}.txt`));

describe("the skipped files' line", () => {
  it.each<[string, Skipped[], string | null]>([
    ["nothing skipped", [], null],
    ["one file", [unread("broken.wav")], "1 file skipped: broken.wav (could not be read)"],
    [
      "files not audio first, then unreadable, each by name",
      [unread("broken.wav"), notAudio("notes.txt")],
      "2 files skipped: notes.txt (not audio), broken.wav (could not be read)",
    ],
    [
      "names in natural order within a reason",
      [unread("10 b.wav"), unread("9 a.wav"), unread("A.wav")],
      "3 files skipped: 9 a.wav (could not be read), 10 b.wav (could not be read), A.wav (could not be read)",
    ],
    [
      "folders counted apart and marked",
      [{ name: "Level 2", reason: "not imported", folder: true }, notAudio("cover.jpg")],
      "1 file and 1 folder skipped: cover.jpg (not audio), Level 2/ (not imported)",
    ],
    [
      "two folders alone",
      [
        { name: "Locked", reason: "could not be read", folder: true },
        { name: "Beam", reason: "not imported", folder: true },
      ],
      "2 folders skipped: Locked/ (could not be read), Beam/ (not imported)",
    ],
    [
      "as many names as are shown: no rest",
      many(5),
      "5 files skipped: 1.txt (not audio), 2.txt (not audio), 3.txt (not audio), 4.txt (not audio), 5.txt (not audio)",
    ],
    [
      "one more than is shown",
      many(6),
      "6 files skipped: 1.txt (not audio), 2.txt (not audio), 3.txt (not audio), 4.txt (not audio), 5.txt (not audio) …and 1 more",
    ],
    [
      "a long list",
      many(17),
      "17 files skipped: 1.txt (not audio), 2.txt (not audio), 3.txt (not audio), 4.txt (not audio), 5.txt (not audio) …and 12 more",
    ],
  ])("%s", (_case, skipped, text) => {
    expect(skippedText(skipped)).toBe(text);
  });
});

describe("the progress line", () => {
  it.each([
    ["no import", null, null],
    ["a handful", { done: 0, total: HANDFUL }, null],
    ["just over a handful, at the start", { done: 0, total: HANDFUL + 1 }, "Importing 1 of 6…"],
    ["under way", { done: 11, total: 40 }, "Importing 12 of 40…"],
    ["the last file", { done: 39, total: 40 }, "Importing 40 of 40…"],
    ["every file done, not yet ended", { done: 40, total: 40 }, "Importing 40 of 40…"],
  ])("%s", (_case, progress, text) => {
    expect(progressText(progress)).toBe(text);
  });
});

describe("the report as imports run", () => {
  it("adds imports running side by side and clears once the last one ends", () => {
    const folder = report.beginProgress(10);
    folder.advance();
    const loose = report.beginProgress(4);
    expect(report.progressText.value).toBe("Importing 2 of 14…");
    loose.advance();
    folder.end();
    // An ended import stays counted while another still runs.
    expect(report.progressText.value).toBe("Importing 3 of 14…");
    folder.advance();
    folder.end();
    expect(report.progressText.value).toBe("Importing 3 of 14…");
    loose.end();
    expect(report.progressText.value).toBeNull();
    const next = report.beginProgress(6);
    expect(report.progressText.value).toBe("Importing 1 of 6…");
    next.end();
  });

  it("gathers what gestures skip until the coach dismisses it", () => {
    report.reportSkipped([]);
    expect(report.skippedText.value).toBeNull();
    report.reportSkipped([notAudio("notes.txt")]);
    report.reportSkipped([unread("broken.wav")]);
    expect(report.skippedText.value).toBe(
      "2 files skipped: notes.txt (not audio), broken.wav (could not be read)",
    );
    report.dismiss();
    expect(report.skippedText.value).toBeNull();
  });
});
