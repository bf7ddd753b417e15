import { describe, expect, it } from "vitest";
import { cloudDifferences } from "./cloud-conflict";
import type { CloudPlaylistRow } from "./cloud-rows";

const t = (id: string) => ({ id, title: id.toUpperCase(), duration: 5 });
const cloud = (name: string, ids: string[]): CloudPlaylistRow => ({
  id: "p",
  name,
  track_order: ids,
  created_at: "2024-01-01T00:00:00Z",
  version: 2,
  tracks: ids.map(t),
});
const local = (name: string, ids: string[]) => ({ name, tracks: ids.map(t) });

describe("what differs between this device's playlist and the cloud copy", () => {
  it.each([
    {
      case: "a track added on the other device",
      here: local("Rings", ["x", "y"]),
      there: cloud("Rings", ["x", "y", "z"]),
      lines: ['Only in the cloud: "Z".'],
    },
    {
      case: "renamed here, a track added there",
      here: local("Rings final", ["x", "y"]),
      there: cloud("Rings", ["x", "y", "z"]),
      lines: ['In the cloud it is named "Rings".', 'Only in the cloud: "Z".'],
    },
    {
      case: "tracks on each side the other lacks",
      here: local("Rings", ["x", "a", "b"]),
      there: cloud("Rings", ["x", "z"]),
      lines: ['Only in the cloud: "Z".', 'Only on this device: "A", "B".'],
    },
    {
      case: "the same tracks in another order",
      here: local("Rings", ["y", "x"]),
      there: cloud("Rings", ["x", "y"]),
      lines: ["The tracks play in another order."],
    },
    {
      case: "a repeat counted once",
      here: local("Rings", ["x", "x"]),
      there: cloud("Rings", ["x", "x", "z"]),
      lines: ['Only in the cloud: "Z".'],
    },
    {
      case: "nothing the coach can see",
      here: local("Rings", ["x"]),
      there: cloud("Rings", ["x"]),
      lines: ["The same tracks, saved again from another device."],
    },
  ])("$case", ({ here, there, lines }) => {
    expect(cloudDifferences(here, there)).toEqual(lines);
  });
});
