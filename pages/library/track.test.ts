import { describe, expect, it } from "vitest";
import { formatDuration, makeImportedTrack, rebuildTrack, titleFromFileName } from "./track";
import { audioFile } from "../testing/library-fakes";

describe("titleFromFileName", () => {
  it.each([
    ["song.final.mp3", "song.final"],
    ["README", "README"],
    [".mp3", ""],
    ["mix.", "mix."],
    ["Floor Routine.m4a", "Floor Routine"],
    ["folder.v2/track", "folder.v2/track"],
  ])("%j gives %j", (name, title) => {
    expect(titleFromFileName(name)).toBe(title);
  });
});

describe("formatDuration", () => {
  it.each([
    [0, "0:00"],
    [undefined, "0:00"],
    [9.99, "0:09"],
    [59, "0:59"],
    [60, "1:00"],
    [65, "1:05"],
    [3599, "59:59"],
    [4500, "75:00"],
  ])("%s s reads %s", (seconds, text) => {
    expect(formatDuration(seconds)).toBe(text);
  });
});

describe("makeImportedTrack", () => {
  it.each([
    [59.5, 60, "1:00"],
    [3599.4, 3599, "59:59"],
    [2.5, 3, "0:03"],
    [4500, 4500, "75:00"],
  ])("a probe of %s s gives %s s and %s", (probed, seconds, text) => {
    const file = audioFile("Beam.mp3");
    const made = makeImportedTrack(file, probed, "blob:x", "Uploaded Track", () => new Date(0));
    expect(made).toMatchObject({
      title: "Beam",
      sub: "Uploaded Track",
      fileName: "Beam.mp3",
      url: "blob:x",
      durationSeconds: seconds,
      duration: text,
      uploadedAt: "1970-01-01T00:00:00.000Z",
      file,
    });
    expect(made.id).toMatch(
      /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/,
    );
  });
});

describe("rebuildTrack", () => {
  it("reads as an uploaded track with a fresh URL, whatever label it had", () => {
    const file = audioFile("Vault.mp3");
    const stored = {
      id: "t1",
      title: "Vault",
      fileName: "Vault.mp3",
      durationSeconds: 75,
      uploadedAt: "2024-05-01T09:30:00.000Z",
      file,
    };
    expect(rebuildTrack(stored, () => "blob:fresh")).toMatchObject({
      ...stored,
      sub: "Uploaded Track",
      duration: "1:15",
      url: "blob:fresh",
    });
  });
});

describe("a track's shown title", () => {
  it.each([
    ["imported", ".wav", ".wav"],
    ["imported", "Floor.wav", "Floor"],
    ["imported", "mix.", "mix."],
    ["read back", "", ".mp3"],
  ])("%s from %j reads %j", (how, name, title) => {
    const made =
      how === "imported"
        ? makeImportedTrack(audioFile(name), 5, "blob:x", undefined)
        : rebuildTrack({
            id: "t",
            title: name,
            fileName: ".mp3",
            durationSeconds: 5,
            uploadedAt: "2024-05-01T09:30:00.000Z",
            file: audioFile(".mp3"),
          });
    expect(made.title).toBe(title);
  });
});
