import { beforeEach, describe, expect, it } from "vitest";
import type { Library } from "./library";
import type { DirectoryEntryLike, EntryLike, FileEntryLike } from "./entries";
import {
  isAudioFile,
  PROBES_AT_ONCE,
  isPickedPlaylistFile,
  readFolderRecursively,
  takeDrop,
} from "./import-steps";
import {
  audioFile,
  controlledProbe,
  flush,
  instantServices,
  testLibrary,
} from "../testing/library-fakes";

let library: Library;

beforeEach(() => {
  library = testLibrary();
});

function fileEntry(file: File | Error): FileEntryLike {
  const name = file instanceof Error ? "unreadable" : file.name;
  return {
    isFile: true,
    isDirectory: false,
    name,
    file: (success, failure) =>
      queueMicrotask(() => (file instanceof Error ? failure?.(file) : success(file))),
  };
}

/** A folder whose reader hands out its children in batches of two, then an empty batch. */
function folder(name: string, children: Array<EntryLike | File>): DirectoryEntryLike {
  const entries = children.map((child) => (child instanceof File ? fileEntry(child) : child));
  return {
    isFile: false,
    isDirectory: true,
    name,
    createReader() {
      let next = 0;
      return {
        readEntries(success) {
          const batch = entries.slice(next, next + 2);
          next += 2;
          queueMicrotask(() => success(batch));
        },
      };
    },
  };
}

const unlistable: DirectoryEntryLike = {
  isFile: false,
  isDirectory: true,
  name: "Locked",
  createReader: () => ({
    readEntries: (_success, failure) => failure?.(new Error("denied")),
  }),
};

const names = (files: readonly File[]) => files.map((file) => file.name);
const playlistSummary = () =>
  library.savedPlaylists.value.map((playlist) => [
    playlist.name,
    playlist.tracks.map((t) => t.fileName),
  ]);

describe("which files count as audio", () => {
  it.each([
    ["Floor.mp3", "audio/mpeg", true, true],
    ["SONG.MP3", "", true, false],
    ["Beam.Flac", "", true, false],
    ["vault.ogg", "", true, false],
    ["bars.aac", "", true, false],
    ["warmup.m4a", "", true, true],
    ["warmup.wav", "", true, true],
    ["no-extension", "audio/wav", true, true],
    ["notes.txt", "text/plain", false, false],
    ["cover.jpg", "image/jpeg", false, false],
    ["mp3", "", false, false],
    ["clip.mp3.txt", "text/plain", false, false],
  ])("%s (%j): player drop %s, Playlists picker %s", (name, type, dropped, picked) => {
    const file = audioFile(name, type);
    expect(isAudioFile(file)).toBe(dropped);
    expect(isPickedPlaylistFile(file)).toBe(picked);
  });
});

describe("readFolderRecursively", () => {
  it("gives every passing file at any depth, depth first, across reader batches", async () => {
    const tree = folder("Level 4", [
      audioFile("b.mp3"),
      folder("Floor", [audioFile("f1.mp3"), audioFile("readme.txt", "text/plain")]),
      audioFile("a.mp3"),
      folder("Empty", []),
      folder("Beam", [folder("Deep", [audioFile("deep.wav", "audio/wav")])]),
    ]);
    expect(names(await readFolderRecursively(tree, isAudioFile))).toEqual([
      "b.mp3",
      "f1.mp3",
      "a.mp3",
      "deep.wav",
    ]);
  });

  it.each([
    ["a file that cannot be opened", folder("Top", [fileEntry(new Error("denied"))])],
    ["a folder that cannot be listed", folder("Top", [unlistable])],
  ])("fails on %s", async (_case, tree) => {
    await expect(readFolderRecursively(tree, isAudioFile)).rejects.toThrow("denied");
  });
});

describe("importLooseFiles", () => {
  it("appends tracks in file-name order whatever order the probes finish in, and lets failed files go", async () => {
    const probe = controlledProbe();
    library.importList.value = [];
    const done = library.imports.importLooseFiles(
      ["c.mp3", "a.mp3", "b.mp3"].map((name) => audioFile(name)),
      probe.services,
    );
    await flush();
    probe.succeed("c.mp3", 12.5);
    await flush();
    // "c" waits for the files named before it.
    expect(library.importList.value).toEqual([]);
    probe.succeed("a.mp3");
    await flush();
    expect(library.importList.value.map((t) => t.fileName)).toEqual(["a.mp3"]);
    probe.fail("b.mp3");
    await done;
    expect(library.importList.value.map((t) => [t.fileName, t.sub, t.durationSeconds])).toEqual([
      ["a.mp3", "Uploaded Track", 60],
      ["c.mp3", "Uploaded Track", 13],
    ]);
    expect(probe.revoked).toEqual(["blob:test/b.mp3/2"]);
    expect(library.importList.value[1]!.url).toBe("blob:test/c.mp3/3");
  });
});

describe("the length a track lands with", () => {
  it("is the file's own where its bytes tell it, else the element's, and a failing read loses no file", async () => {
    const measured: Record<string, number | null | Error> = {
      "1 Vault.ogg": 30,
      "2 Beam.mp3": null,
      "3 Floor.mp3": new Error("unreadable"),
    };
    await library.imports.importLooseFiles(
      Object.keys(measured).map((name) => audioFile(name)),
      {
        ...instantServices,
        probe: () => Promise.resolve(6.2),
        measure: async (file: File) => {
          const answer = measured[file.name]!;
          if (answer instanceof Error) throw answer;
          return answer;
        },
      },
    );
    expect(
      library.importList.value.map((t) => [t.fileName, t.durationSeconds, t.duration]),
    ).toEqual([
      ["1 Vault.ogg", 30, "0:30"],
      ["2 Beam.mp3", 6, "0:06"],
      ["3 Floor.mp3", 6, "0:06"],
    ]);
  });
});

describe("importFolderAsPlaylist", () => {
  it("sorts by file name with numbers by value and leaves out damaged files", async () => {
    const files = ["b.mp3", "2 Beam.mp3", "bad.mp3", "10 Floor.mp3", "a.mp3"].map((name) =>
      audioFile(name),
    );
    await library.imports.importFolderAsPlaylist("Level 5", files, "Level 5", instantServices);
    expect(playlistSummary()).toEqual([
      ["Level 5", ["2 Beam.mp3", "10 Floor.mp3", "a.mp3", "b.mp3"]],
    ]);
    expect(library.savedPlaylists.value[0]!.tracks[0]).toMatchObject({
      sub: "Level 5",
      duration: "1:00",
    });
  });

  it("adds nothing when no file could be probed", async () => {
    await library.imports.importFolderAsPlaylist(
      "Broken",
      [audioFile("bad.mp3")],
      "Broken",
      instantServices,
    );
    expect(library.savedPlaylists.value).toEqual([]);
  });

  it("leaves label and duration text out for the Playlists screen", async () => {
    await library.imports.importFolderAsPlaylist(
      "Plain",
      [audioFile("x.mp3")],
      null,
      instantServices,
    );
    const made = library.savedPlaylists.value[0]!.tracks[0]!;
    expect("sub" in made || "duration" in made).toBe(false);
    expect(made.durationSeconds).toBe(60);
  });
});

describe("importFilesAsPlaylist", () => {
  it("names the playlist after the count at the moment of the gesture, never taking a name in use", async () => {
    library.savedPlaylists.value = [
      { id: "1", name: "One", tracks: [] },
      { id: "2", name: "Two", tracks: [] },
    ];
    const files = ["a.mp3", "b.mp3", "c.mp3"].map((name) => audioFile(name));
    const made = library.imports.importFilesAsPlaylist(files, instantServices);
    library.savedPlaylists.value = library.savedPlaylists.value.slice(1);
    await made;
    await library.imports.importFilesAsPlaylist(files, instantServices);
    expect(library.savedPlaylists.value.map((p) => p.name)).toEqual([
      "Two",
      "Playlist 3",
      "Playlist 4",
    ]);
  });
});

describe("the player screen's drop", () => {
  it.each([
    [
      "loose files go to Uploaded Tracks, folders become playlists in drop order",
      [
        folder("Level 2", [audioFile("z.mp3"), folder("Sub", [audioFile("y.mp3")])]),
        fileEntry(audioFile("SONG.MP3", "")),
        folder("Level 1", [audioFile("x.mp3")]),
        fileEntry(audioFile("notes.txt", "text/plain")),
      ],
      ["SONG.MP3"],
      [
        ["Level 2", ["y.mp3", "z.mp3"]],
        ["Level 1", ["x.mp3"]],
      ],
    ],
    [
      "a folder of text and images gives no playlist",
      [folder("Photos", [audioFile("a.jpg", "image/jpeg"), audioFile("b.txt", "text/plain")])],
      [],
      [],
    ],
    [
      "an unlistable folder ends the drop, keeping what came before",
      [folder("First", [audioFile("a.mp3")]), unlistable, folder("Never", [audioFile("n.mp3")])],
      [],
      [["First", ["a.mp3"]]],
    ],
    [
      "an unreadable loose file ends the drop before anything is imported",
      [
        fileEntry(audioFile("a.mp3")),
        fileEntry(new Error("denied")),
        folder("F", [audioFile("f.mp3")]),
      ],
      [],
      [],
    ],
  ])("%s", async (_case, entries, loose, playlists) => {
    await library.imports.importPlayerDrop({ entries, files: [] }, instantServices);
    expect(library.importList.value.map((t) => t.fileName)).toEqual(loose);
    expect(playlistSummary()).toEqual(playlists);
  });
});

describe("the Playlists screen's drop", () => {
  const looseA = audioFile("a.mp3");
  const looseB = audioFile("b.wav", "audio/wav");
  const untyped = audioFile("SONG.MP3", "");
  it.each([
    [
      "a first loose file makes one numbered playlist of the drop's audio files and ends the drop",
      [fileEntry(looseA), folder("Skipped", [audioFile("s.mp3")]), fileEntry(looseB)],
      [looseA, untyped, looseB],
      [["Playlist 1", ["a.mp3", "b.wav"]]],
    ],
    [
      "a first folder is imported, then the remaining items",
      [folder("Bars", [audioFile("2.mp3"), audioFile("1.mp3"), untyped]), fileEntry(looseA)],
      [looseA],
      [
        ["Bars", ["1.mp3", "2.mp3"]],
        ["Playlist 2", ["a.mp3"]],
      ],
    ],
    ["a drop of only an untyped file changes nothing", [fileEntry(untyped)], [untyped], []],
  ])("%s", async (_case, entries, files, playlists) => {
    await library.imports.importPlaylistsDrop({ entries, files }, instantServices);
    expect(playlistSummary()).toEqual(playlists);
    expect(library.importList.value).toEqual([]);
  });
});

describe("takeDrop", () => {
  it("takes entries in item order, skipping items without one; none for an empty drop", () => {
    const first = fileEntry(audioFile("a.mp3"));
    const second = folder("F", []);
    const items = [first, null, second].map((entry) => ({
      webkitGetAsEntry: () => entry,
    }));
    const files = [audioFile("a.mp3")];
    expect(takeDrop({ items, files })).toEqual({
      entries: [first, second],
      files,
    });
    expect(takeDrop({ items: [], files: [] })).toBeNull();
    expect(takeDrop(null)).toBeNull();
  });
});

describe("a drop on a zone", () => {
  /** A drop whose items, like the web view's, can be read only while the event is handled. */
  function dropEvent(entries: EntryLike[], files: File[]) {
    let live = true;
    const calls: string[] = [];
    const event = {
      preventDefault: () => void calls.push("preventDefault"),
      stopPropagation: () => void calls.push("stopPropagation"),
      dataTransfer: {
        get items() {
          return live ? entries.map((entry) => ({ webkitGetAsEntry: () => entry })) : [];
        },
        get files() {
          return live ? files : [];
        },
      },
    };
    return { event, calls, end: () => (live = false) };
  }

  it.each([
    ["player screen", "handlePlayerZoneDrop" as const, [["Routine", ["r.mp3"]]], ["loose.mp3"]],
    [
      "Playlists screen",
      "handlePlaylistsZoneDrop" as const,
      [
        ["Routine", ["r.mp3"]],
        ["Playlist 2", ["loose.mp3"]],
      ],
      [],
    ],
  ])(
    "on the %s takes what it carried before the event ends",
    async (_zone, handle, lists, loose) => {
      const looseFile = audioFile("loose.mp3");
      const { event, calls, end } = dropEvent(
        [folder("Routine", [audioFile("r.mp3")]), fileEntry(looseFile)],
        [looseFile],
      );
      const done = library.imports[handle](event, instantServices);
      end();
      await done;
      expect(calls).toEqual(["preventDefault", "stopPropagation"]);
      expect(playlistSummary()).toEqual(lists);
      expect(library.importList.value.map((t) => t.fileName)).toEqual(loose);
    },
  );
});

describe("the pickers", () => {
  const picked = [
    audioFile("a.mp3"),
    audioFile("SONG.MP3", ""),
    audioFile("b.wav", ""),
    audioFile("c.txt", "text/plain"),
  ];

  it("of the player screen keep files with an audio type", async () => {
    await library.imports.importPickedLooseFiles(picked, instantServices);
    expect(library.importList.value.map((t) => t.fileName)).toEqual(["a.mp3"]);
  });

  it("of the Playlists screen also keep lower-case known extensions", async () => {
    await library.imports.importPickedPlaylistFiles(picked, instantServices);
    await library.imports.importPickedPlaylistFiles(
      [audioFile("c.txt", "text/plain")],
      instantServices,
    );
    expect(playlistSummary()).toEqual([["Playlist 1", ["a.mp3", "b.wav"]]]);
  });
});

describe("room for a playlist's audio", () => {
  const big = (name: string) =>
    new File([new Uint8Array(3 * 1024 * 1024)], name, { type: "audio/wav" });
  const withRoom = (quota: number, usage: number) => ({
    ...instantServices,
    room: () => Promise.resolve(quota - usage),
  });

  it.each([
    [
      "folder",
      (s: typeof instantServices) =>
        library.imports.importFolderAsPlaylist("Meet", [big("a.wav"), big("b.wav")], null, s),
      "Meet",
    ],
    [
      "picked files",
      (s: typeof instantServices) =>
        library.imports.importFilesAsPlaylist([big("a.wav"), big("b.wav")], s),
      "Playlist 1",
    ],
  ])(
    "a %s that cannot fit is refused up front, naming it and the space",
    async (_kind, run, name) => {
      expect(await run(withRoom(10 * 1024 * 1024, 5 * 1024 * 1024))).toBeNull();
      expect(library.savedPlaylists.value).toEqual([]);
      expect(library.imports.refusal.value).toBe(
        `Not enough space on this device to keep "${name}": 10 MB needed, 5 MB free. Nothing was imported.`,
      );
    },
  );

  it.each([
    ["fits, with the room the store itself needs", withRoom(11 * 1024 * 1024, 1 * 1024 * 1024)],
    ["cannot tell its room", instantServices],
    ["fails to tell its room", { ...instantServices, room: () => Promise.reject(new Error("no")) }],
  ])("goes ahead when the web view %s", async (_case, services) => {
    const made = await library.imports.importFilesAsPlaylist(
      [big("a.wav"), big("b.wav")],
      services,
    );
    expect(made?.tracks).toHaveLength(2);
    expect(library.imports.refusal.value).toBeNull();
  });
});

describe("what a gesture reports", () => {
  const untyped = audioFile("SONG.MP3", "");
  const notes = audioFile("notes.txt", "text/plain");
  it.each<[string, () => Promise<unknown>, string | null]>([
    [
      "the player's picker: text and a damaged file among good ones",
      () =>
        library.imports.importPickedLooseFiles(
          [audioFile("a.mp3"), notes, audioFile("bad.wav", "audio/wav"), untyped],
          instantServices,
        ),
      "3 files skipped: notes.txt (not audio), SONG.MP3 (not audio), bad.wav (could not be read)",
    ],
    [
      "the Playlists picker",
      () =>
        library.imports.importPickedPlaylistFiles(
          [notes, audioFile("bad.mp3"), audioFile("a.mp3")],
          instantServices,
        ),
      "2 files skipped: notes.txt (not audio), bad.mp3 (could not be read)",
    ],
    [
      "a pick where every file lands",
      () =>
        library.imports.importPickedLooseFiles(
          [audioFile("a.mp3"), audioFile("b.mp3")],
          instantServices,
        ),
      null,
    ],
    [
      "the player's drop: loose text, and a folder's picture and damaged file",
      () =>
        library.imports.importPlayerDrop(
          {
            entries: [
              fileEntry(notes),
              folder("Level 1", [
                audioFile("cover.jpg", "image/jpeg"),
                folder("Sub", [audioFile("bad.mp3")]),
                audioFile("x.mp3"),
              ]),
            ],
            files: [],
          },
          instantServices,
        ),
      "3 files skipped: cover.jpg (not audio), notes.txt (not audio), bad.mp3 (could not be read)",
    ],
    [
      "the player's drop ended by an unreadable file",
      () =>
        library.imports.importPlayerDrop(
          {
            entries: [
              fileEntry(audioFile("a.mp3")),
              folder("F", [audioFile("f.mp3")]),
              fileEntry(new Error("denied")),
              fileEntry(notes),
            ],
            files: [],
          },
          instantServices,
        ),
      "3 files and 1 folder skipped: unreadable (could not be read), a.mp3 (not imported), F/ (not imported), notes.txt (not imported)",
    ],
    [
      "the player's drop ended by an unlistable folder",
      () =>
        library.imports.importPlayerDrop(
          {
            entries: [
              folder("First", [audioFile("a.mp3")]),
              unlistable,
              folder("Never", [audioFile("n.mp3")]),
            ],
            files: [],
          },
          instantServices,
        ),
      "2 folders skipped: Locked/ (could not be read), Never/ (not imported)",
    ],
    [
      "the Playlists drop: untyped and text loose files, and a folder after the first loose file",
      () =>
        library.imports.importPlaylistsDrop(
          {
            entries: [
              fileEntry(audioFile("a.mp3")),
              folder("Later", [audioFile("s.mp3")]),
              fileEntry(untyped),
              fileEntry(notes),
            ],
            files: [audioFile("a.mp3"), untyped, notes],
          },
          instantServices,
        ),
      "2 files and 1 folder skipped: notes.txt (not audio), SONG.MP3 (not audio), Later/ (not imported)",
    ],
    [
      "the Playlists drop: a folder's stand-in in the drop's files is not a loose file",
      () =>
        library.imports.importPlaylistsDrop(
          {
            entries: [folder("Bars", [audioFile("1.mp3")]), fileEntry(audioFile("a.mp3"))],
            files: [audioFile("Bars", ""), audioFile("a.mp3")],
          },
          instantServices,
        ),
      null,
    ],
    [
      "the Playlists drop ended by an unlistable folder",
      () =>
        library.imports.importPlaylistsDrop(
          { entries: [unlistable, fileEntry(audioFile("a.mp3"))], files: [audioFile("a.mp3")] },
          instantServices,
        ),
      "1 file and 1 folder skipped: Locked/ (could not be read), a.mp3 (not imported)",
    ],
    [
      "a playlist refused for space: the refusal says it, not this report",
      () =>
        library.imports.importFilesAsPlaylist([audioFile("a.wav", "audio/wav", "x".repeat(2048))], {
          ...instantServices,
          room: () => Promise.resolve(1024),
        }),
      null,
    ],
  ])("%s", async (_case, gesture, text) => {
    await gesture();
    expect(library.report.skippedText.value).toBe(text);
  });
});

describe("a long import", () => {
  it("probes a few files at a time, counts its progress, and lands them in name order", async () => {
    const probe = controlledProbe();
    const names = Array.from({ length: 10 }, (_, i) => `${10 - i} Tone.wav`);
    const done = library.imports.importLooseFiles(
      names.map((name) => audioFile(name, "audio/wav")),
      probe.services,
    );
    await flush();
    expect(probe.pending()).toEqual(["1 Tone.wav", "2 Tone.wav", "3 Tone.wav", "4 Tone.wav"]);
    expect(library.report.progressText.value).toBe("Importing 1 of 10…");
    probe.succeed("3 Tone.wav");
    await flush();
    expect(probe.pending()).toHaveLength(PROBES_AT_ONCE + 1);
    expect(library.report.progressText.value).toBe("Importing 2 of 10…");
    let settled = 1;
    for (let next = 1; next <= 10; next++) {
      if (next === 3) continue;
      if (next === 7) probe.fail(`${next} Tone.wav`);
      else probe.succeed(`${next} Tone.wav`);
      settled += 1;
      await flush();
      // Probes in flight: as many as are allowed while files wait, never more.
      expect(probe.pending().length - settled).toBe(Math.min(PROBES_AT_ONCE, 10 - settled));
    }
    await done;
    expect(library.importList.value.map((t) => t.fileName)).toEqual(
      [1, 2, 3, 4, 5, 6, 8, 9, 10].map((n) => `${n} Tone.wav`),
    );
    expect(library.report.progressText.value).toBeNull();
    expect(library.report.skippedText.value).toBe("1 file skipped: 7 Tone.wav (could not be read)");
  });
});
