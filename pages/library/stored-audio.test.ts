import { describe, expect, it } from "vitest";
import { createStoredAudioSwap } from "./stored-audio";
import { audioFile, track } from "../testing/library-fakes";

describe("playing from the stored copy", () => {
  const copyOfA = audioFile("a.mp3");
  const stored = new Map([["a", copyOfA]]);
  let urls = 0;
  const swap = createStoredAudioSwap(
    () => stored,
    (file) => `blob:stored/${file.name}/${++urls}`,
  );
  const [a, b] = [track("a"), track("b")];

  it("a stored track becomes one new Track in the queue and every playlist; others stay", () => {
    const queue = swap.tracks([a, b]);
    const lists = swap.playlists([
      { id: "p", name: "P", tracks: [b, a] },
      { id: "q", name: "Q", tracks: [b] },
    ]);
    expect(queue[0]).toMatchObject({ id: "a", title: a.title, sub: a.sub, file: copyOfA });
    expect(queue[0]!.url).toMatch(/^blob:stored\/a\.mp3\//);
    expect(queue[1]).toBe(b);
    expect(lists[0]!.tracks[1]).toBe(queue[0]);
    expect(lists[1]).toMatchObject({ id: "q", tracks: [b] });
  });

  it.each([
    ["nothing is stored", [b], undefined],
    ["the track already plays from its copy", [{ ...a, file: copyOfA }], undefined],
    ["the track is loaded in the player", [a, b], new Set(["a"])],
  ])("the same list comes back when %s", (_case, list, keep) => {
    expect(swap.tracks(list, keep)).toBe(list);
    const lists = [{ id: "p", name: "P", tracks: list }];
    expect(swap.playlists(lists, keep)).toBe(lists);
  });
});
