import { describe, expect, it } from "vitest";
import { DEFAULT_NAME_PATTERN, exportNames, fillPattern, safeFileName } from "./export-name";
import { entryFields } from "./entry-fields";

const D = "\u2013";

describe("a routine's file name from the meet's pattern", () => {
  it.each([
    {
      name: "every field",
      values: {
        gymnast: "Ana Silva",
        number: "12",
        level: "Level 8",
        club: "Northside",
        title: "Firebird",
      },
      text: `Ana Silva ${D} 12 ${D} Level 8 ${D} Northside ${D} Firebird`,
    },
    {
      name: "an empty field in the middle takes its separator",
      values: {
        gymnast: "Ana Silva",
        number: "",
        level: "Level 8",
        club: "Northside",
        title: "Firebird",
      },
      text: `Ana Silva ${D} Level 8 ${D} Northside ${D} Firebird`,
    },
    {
      name: "an empty first field takes the separator after it",
      values: { level: "Level 8", title: "Firebird" },
      text: `Level 8 ${D} Firebird`,
    },
    { name: "the title alone", values: { title: "Firebird" }, text: "Firebird" },
  ])("$name", ({ values, text }) => {
    expect(fillPattern(DEFAULT_NAME_PATTERN, values)).toBe(text);
  });

  it("keeps a pattern's own order and words", () => {
    expect(
      fillPattern("{number}_{gymnast} ({club})", { number: "7", gymnast: "Mia", club: "GC" }),
    ).toBe("7_Mia (GC)");
  });
});

describe("a name safe on any stick", () => {
  it.each([
    { name: "a folder separator", text: "../../etc/passwd", safe: "-..-etc-passwd" },
    { name: "a Windows separator and drive", text: "C:\\Music\\Floor", safe: "C--Music-Floor" },
    {
      name: "characters FAT refuses",
      text: 'Floor "final" <v2>?*|',
      safe: "Floor -final- -v2----",
    },
    { name: "a line break pasted in", text: "Ana\nSilva", safe: "Ana-Silva" },
    { name: "only dots", text: "..", safe: "Routine" },
    { name: "trailing dots and spaces", text: "Firebird. . ", safe: "Firebird" },
    { name: "a reserved device name", text: "con", safe: "_con" },
    { name: "a reserved name with a suffix", text: "LPT1.final", safe: "_LPT1.final" },
    { name: "nothing at all", text: "   ", safe: "Routine" },
  ])("$name", ({ text, safe }) => {
    expect(safeFileName(text)).toBe(safe);
  });

  it("cuts a long name on a character, within the bytes a file system allows", () => {
    const safe = safeFileName("é".repeat(150));
    expect(new TextEncoder().encode(safe).length).toBeLessThanOrEqual(200);
    expect(safe).toBe("é".repeat(100));
  });

  it("gives each routine of one export its own name, letter case ignored", () => {
    const routines = [
      { entry: {}, title: "Floor" },
      { entry: {}, title: "floor" },
      { entry: {}, title: "Floor" },
      { entry: entryFields({ entryGymnast: " Mia\tLee ", entryNumber: "3" }), title: "Floor" },
    ];
    expect(exportNames(routines, DEFAULT_NAME_PATTERN, "mp3")).toEqual([
      "Floor.mp3",
      "floor (2).mp3",
      "Floor (3).mp3",
      `Mia Lee ${D} 3 ${D} Floor.mp3`,
    ]);
  });
});
