import { describe, expect, it } from "vitest";
import { uniquePlaylistName } from "./playlist-names";

describe("uniquePlaylistName", () => {
  it.each([
    ["a free name stays", "Beam", ["Floor"], "Beam"],
    ["a numbered one takes the next free number", "Playlist 1", ["Playlist 1"], "Playlist 2"],
    ["past every number in use", "Playlist 1", ["Playlist 1", "Playlist 2"], "Playlist 3"],
    ["a plain one is numbered from 2", "Level 4", ["Level 4", "Kept"], "Level 5"],
    ["a name without a number gets one", "Kept", ["Kept", "Kept 2"], "Kept 3"],
  ])("%s", (_case, name, taken, expected) => {
    expect(uniquePlaylistName(name, taken)).toBe(expected);
  });
});
