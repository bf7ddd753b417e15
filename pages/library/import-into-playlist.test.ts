import { beforeEach, describe, expect, it } from "vitest";
import type { Library } from "./library";
import {
  audioFile,
  controlledProbe,
  flush,
  instantServices,
  track,
  testLibrary,
} from "../testing/library-fakes";

let library: Library;

beforeEach(() => {
  library = testLibrary();
  library.savedPlaylists.value = [
    { id: "p", name: "Floor", tracks: [track("a")] },
    { id: "q", name: "Beam", tracks: [] },
  ];
});

const titles = (id: string) =>
  library.savedPlaylists.value.find((playlist) => playlist.id === id)?.tracks.map((t) => t.title);

describe("files picked onto a playlist's card", () => {
  it.each([
    [
      "join its end in file-name order",
      ["10 Floor.mp3", "2 Beam.wav"].map((n) => audioFile(n)),
      ["a", "2 Beam", "10 Floor"],
      null,
    ],
    [
      "name what they leave out, as every import does",
      [audioFile("bad.mp3"), audioFile("notes.txt", "text/plain"), audioFile("Vault.m4a", "")],
      ["a", "Vault"],
      "2 files skipped: notes.txt (not audio), bad.mp3 (could not be read)",
    ],
  ])("%s", async (_case, files, expected, report) => {
    await library.imports.importFilesIntoPlaylist("p", files, instantServices);
    expect(titles("p")).toEqual(expected);
    expect(titles("q")).toEqual([]);
    expect(library.report.skippedText.value).toBe(report);
  });

  it("are refused whole when the device has no room for them", async () => {
    const services = {
      ...instantServices,
      room: () => Promise.resolve(4),
    };
    await library.imports.importFilesIntoPlaylist(
      "p",
      [audioFile("Big.mp3", "audio/mpeg", "12345678")],
      services,
    );
    expect(titles("p")).toEqual(["a"]);
    expect(library.imports.refusal.value).toMatch(
      /^Not enough space on this device to keep "Floor"/,
    );
  });

  it("land in no list when the playlist is deleted while they are probed, and free their URLs", async () => {
    const probe = controlledProbe();
    const pending = library.imports.importFilesIntoPlaylist(
      "p",
      [audioFile("Late.mp3")],
      probe.services,
    );
    await flush();
    library.playlists.deletePlaylist("p");
    probe.succeed("Late.mp3");
    expect(await pending).toEqual([]);
    expect(library.savedPlaylists.value.map((p) => p.id)).toEqual(["q"]);
    expect(probe.revoked).toEqual(["blob:test/Late.mp3/1"]);
    expect(library.report.skippedText.value).toBe("1 file skipped: Late.mp3 (not imported)");
  });
});
