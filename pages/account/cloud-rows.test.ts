import { describe, expect, it } from "vitest";
import { cloudCardSummary, cloudFileName, orderByTrackOrder } from "./cloud-rows";

const rows = (...ids: string[]) => ids.map((id) => ({ id }));

describe("orderByTrackOrder", () => {
  it.each([
    ["named first, the rest after", ["b", "a"], ["a", "b", "c"], ["b", "a", "c"]],
    ["unknown ids skipped", ["x", "c", "y"], ["a", "b", "c"], ["c", "a", "b"]],
    ["an id named twice gives the track twice", ["b", "b"], ["a", "b"], ["b", "b", "a"]],
    ["empty order keeps query order", [], ["c", "a", "b"], ["c", "a", "b"]],
    ["no tracks", ["a"], [], []],
  ])("%s", (_case, order, query, expected) => {
    expect(orderByTrackOrder(rows(...query), order).map((track) => track.id)).toEqual(expected);
  });

  it.each([null, "b,a", { 0: "b" }, undefined])("refuses a track_order of %j", (order) => {
    expect(() => orderByTrackOrder(rows("a"), order)).toThrow(TypeError);
  });
});

describe("cloudFileName", () => {
  it.each([
    ["floor/floor-routine.mp3", "floor-routine.mp3"],
    ["club/2024/beam.m4a", "beam.m4a"],
    ["vault.wav", "vault.wav"],
    ["floor/", "track.mp3"],
    ["", "track.mp3"],
  ])("%j gives %j", (path, name) => {
    expect(cloudFileName(path)).toBe(name);
  });
});

describe("cloudCardSummary", () => {
  const track = (id: string, duration: number) => ({
    id,
    title: id.toUpperCase(),
    duration,
  });

  it("summarises in playing order", () => {
    const summary = cloudCardSummary({
      id: "p",
      name: "P",
      created_at: "",
      track_order: ["c", "a"],
      tracks: [track("a", 61), track("b", 30), track("c", 90)],
    });
    expect(summary).toEqual({
      count: 3,
      firstTracks: [
        { id: "c", title: "C", duration: "1:30" },
        { id: "a", title: "A", duration: "1:01" },
      ],
      more: 1,
      totalDuration: "3:01",
    });
  });

  it("keeps query order for a malformed track_order and reads missing tracks as none", () => {
    const base = { id: "p", name: "P", created_at: "", track_order: "c,a" };
    expect(
      cloudCardSummary({ ...base, tracks: [track("a", 1), track("c", 2)] }).firstTracks,
    ).toMatchObject([{ id: "a" }, { id: "c" }]);
    expect(cloudCardSummary(base)).toEqual({
      count: 0,
      firstTracks: [],
      more: 0,
      totalDuration: "0:00",
    });
  });
});
