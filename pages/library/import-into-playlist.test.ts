import { beforeEach, describe, expect, it } from "vitest";
import { resetCollections, savedPlaylists } from "./collections";
import { importFilesIntoPlaylist, importRefusal } from "./import";
import { importSkippedText, resetImportReport } from "./import-report";
import { deletePlaylist } from "./saved-playlists";
import { audioFile, controlledProbe, flush, instantServices, track } from "../testing/library-fakes";

beforeEach(() => {
  resetCollections();
  resetImportReport();
  importRefusal.value = null;
  savedPlaylists.value = [
    { id: "p", name: "Floor", tracks: [track("a")] },
    { id: "q", name: "Beam", tracks: [] },
  ];
});

const titles = (id: string) =>
  savedPlaylists.value.find((playlist) => playlist.id === id)?.tracks.map((t) => t.title);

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
    await importFilesIntoPlaylist("p", files, instantServices);
    expect(titles("p")).toEqual(expected);
    expect(titles("q")).toEqual([]);
    expect(importSkippedText.value).toBe(report);
  });

  it("are refused whole when the device has no room for them", async () => {
    const services = {
      ...instantServices,
      room: () => Promise.resolve(4),
    };
    await importFilesIntoPlaylist("p", [audioFile("Big.mp3", "audio/mpeg", "12345678")], services);
    expect(titles("p")).toEqual(["a"]);
    expect(importRefusal.value).toMatch(/^Not enough space on this device to keep "Floor"/);
  });

  it("land in no list when the playlist is deleted while they are probed, and free their URLs", async () => {
    const probe = controlledProbe();
    const pending = importFilesIntoPlaylist("p", [audioFile("Late.mp3")], probe.services);
    await flush();
    deletePlaylist("p");
    probe.succeed("Late.mp3");
    expect(await pending).toEqual([]);
    expect(savedPlaylists.value.map((p) => p.id)).toEqual(["q"]);
    expect(probe.revoked).toEqual(["blob:test/Late.mp3/1"]);
    expect(importSkippedText.value).toBe("1 file skipped: Late.mp3 (not imported)");
  });
});
