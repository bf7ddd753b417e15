import { describe, expect, it } from "vitest";
import type { CloudPlaylistRow } from "./cloud-rows";
import { isNewerInCloud, parseVersions } from "./cloud-versions";

const row = (version?: number): CloudPlaylistRow => ({
  id: "p",
  name: "Rings",
  track_order: [],
  created_at: "2024-01-01T00:00:00Z",
  ...(version === undefined ? {} : { version }),
});

describe("newer in the cloud", () => {
  it.each([
    ["the version this device last had", 2, 2, false],
    ["one version on", 2, 3, true],
    ["an older version than this device's (its own save just now)", 3, 2, false],
    ["never had from the cloud", null, 3, false],
    ["a backend without versions", 2, undefined, false],
  ])("%s", (_case, seen, cloud, newer) => {
    expect(isNewerInCloud(row(cloud), seen)).toBe(newer);
  });
});

describe("the kept versions", () => {
  it.each([
    ["nothing kept", null, {}],
    ["damaged text", "{not json", {}],
    ["a list", "[1, 2]", {}],
    ["whole versions only", '{"u/a": 2, "u/b": 0, "u/c": 1.5, "u/d": "3"}', { "u/a": 2 }],
  ])("%s", (_case, text, versions) => {
    expect(parseVersions(text)).toEqual(versions);
  });
});
