import { beforeEach, describe, expect, it } from "vitest";
import {
  parseDesktopDrop,
  pickedFolderDrop,
  takenDesktopDrop,
  unreadableDrop,
  type DesktopDrop,
} from "./desktop-drop";
import type { Library } from "./library";
import { audioFile, testLibrary } from "../testing/library-fakes";

/** What the shell sends for a drop of loose files and a coach's folder with a subfolder. */
const DROP: DesktopDrop = {
  x: 10,
  y: 20,
  files: 5,
  entries: [
    { name: "Cool down.mp3", file: 0 },
    {
      name: "Floor Music",
      folder: [
        { name: "10 Floor.mp3", file: 1 },
        { name: "Warm up", folder: [{ name: "1 Vault.mp3", file: 2 }] },
        { name: "notes.txt", file: 3 },
        { name: "2 Beam.mp3", file: 4 },
      ],
    },
  ],
};
const PICKED = [
  audioFile("Cool down.mp3"),
  audioFile("10 Floor.mp3"),
  audioFile("1 Vault.mp3"),
  audioFile("notes.txt", "text/plain"),
  audioFile("2 Beam.mp3"),
];

let library: Library;
beforeEach(() => {
  library = testLibrary();
});

const names = () =>
  library.savedPlaylists.value.map((p) => `${p.name}: ${p.tracks.map((t) => t.title).join(", ")}`);

describe("a drop from the file manager", () => {
  it("on the player screen imports as a web drop: loose files uploaded, the folder a playlist", async () => {
    await library.imports.importPlayerDrop(takenDesktopDrop(DROP, PICKED)!);
    expect(library.importList.value.map((t) => t.title)).toEqual(["Cool down"]);
    expect(names()).toEqual(["Floor Music: 1 Vault, 2 Beam, 10 Floor"]);
    expect(library.report.skippedText.value).toBe("1 file skipped: notes.txt (not audio)");
  });

  it("on the Playlists screen: the folder first becomes a playlist, a loose file first ends it", async () => {
    const folderFirst = { ...DROP, entries: [DROP.entries[1]!, DROP.entries[0]!] };
    await library.imports.importPlaylistsDrop(takenDesktopDrop(folderFirst, PICKED)!);
    expect(names()).toEqual(["Floor Music: 1 Vault, 2 Beam, 10 Floor", "Playlist 2: Cool down"]);
  });

  it.each([
    ["one file fewer", PICKED.slice(0, 4)],
    ["another file in a place", [PICKED[0]!, PICKED[2]!, PICKED[1]!, PICKED[3]!, PICKED[4]!]],
  ])(
    "whose picker gave %s is not the drop: nothing of it lands, and it says so",
    async (_, files) => {
      expect(takenDesktopDrop(DROP, files)).toBeNull();
      await library.imports.importPlayerDrop(unreadableDrop(DROP));
      expect(library.importList.value).toEqual([]);
      expect(names()).toEqual([]);
      expect(library.report.skippedText.value).toBe(
        "1 file and 1 folder skipped: Cool down.mp3 (could not be read), Floor Music/ (not imported)",
      );
    },
  );

  it("with a folder that could not be listed ends there, as a web drop does", async () => {
    const drop: DesktopDrop = {
      zone: "player",
      files: 1,
      entries: [
        { name: "Vault", folder: null },
        { name: "Beam", folder: [{ name: "Beam.mp3", file: 0 }] },
      ],
    };
    await library.imports.importPlayerDrop(takenDesktopDrop(drop, [audioFile("Beam.mp3")])!);
    expect(names()).toEqual([]);
    expect(library.report.skippedText.value).toBe(
      "2 folders skipped: Vault/ (could not be read), Beam/ (not imported)",
    );
  });
});

describe("the shell's message", () => {
  it.each([
    ["not an object", "drop"],
    ["no place and no zone", { files: 0, entries: [] }],
    ["a file number beyond the files", { x: 1, y: 1, files: 1, entries: [{ name: "a", file: 1 }] }],
    ["an entry that is neither", { zone: "player", files: 0, entries: [{ name: "a" }] }],
    [
      "a nested entry without a name",
      { zone: "p", files: 1, entries: [{ name: "f", folder: [{ file: 0 }] }] },
    ],
    ["a negative count", { zone: "player", files: -1, entries: [] }],
  ])("is refused when %s", (_, value) => {
    expect(parseDesktopDrop(value)).toBeNull();
  });

  it("is taken with its place or its zone", () => {
    expect(parseDesktopDrop(DROP)).toEqual(DROP);
    expect(parseDesktopDrop({ zone: "playlists", files: 0, entries: [] })).toEqual({
      zone: "playlists",
      files: 0,
      entries: [],
    });
  });
});

describe("a folder picked in a plain browser", () => {
  it("gives the picked folder as one dropped folder, subfolders kept", async () => {
    const file = (path: string) =>
      Object.assign(audioFile(path.split("/").pop()!), { webkitRelativePath: path });
    const drop = pickedFolderDrop([
      file("Beam Music/b.mp3"),
      file("Beam Music/Comp/a.mp3"),
      file("Beam Music/c.mp3"),
    ])!;
    expect(drop.entries.map((e) => [e.name, e.isDirectory])).toEqual([["Beam Music", true]]);
    await library.imports.importPlayerDrop(drop);
    expect(names()).toEqual(["Beam Music: a, b, c"]);
  });
});
