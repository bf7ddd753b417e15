import { beforeEach, describe, expect, it } from "vitest";
import { makeTrack } from "../testing/playback-fakes";
import { fakeSession } from "../testing/library-fakes";
import { createCollections, type Collections } from "./collections";
import type { SessionHold } from "./session-hold";
import { correctDuration, withMeasuredDuration } from "./measured-duration";
import { createQueueStore, type QueueStore } from "./queue-store";

let session: ReturnType<typeof fakeSession>;
let library: Collections & { queue: QueueStore; session: SessionHold };
beforeEach(() => {
  session = fakeSession();
  library = { ...createCollections(), queue: createQueueStore(), session: session.hold };
});

describe("a length heard to the end", () => {
  it.each([
    // probe, heard → corrected length, or null when it stands
    [60, 1.5, 2],
    [60, 59.4, null],
    [60, 60.9, null],
    [60, 58.9, 59],
    [3, 4.6, 5],
    [60, 0, null],
    [60, Number.NaN, null],
  ])("probed %i s, heard %f s: %s", (probed, heard, corrected) => {
    const result = withMeasuredDuration(makeTrack("A", probed), heard);
    expect(result && [result.durationSeconds, result.duration]).toEqual(
      corrected === null
        ? null
        : [corrected, `${Math.floor(corrected / 60)}:${String(corrected % 60).padStart(2, "0")}`],
    );
  });

  it("replaces the track in the queue, every playlist and the uploads, by id", () => {
    const { queue: store, importList, savedPlaylists } = library;
    const damaged = makeTrack("D", 60);
    const other = makeTrack("O", 30);
    store.setQueue([other, damaged]);
    session.current.value = damaged;
    savedPlaylists.value = [
      { id: "p", name: "Beam", tracks: [damaged] },
      { id: "q", name: "Floor", tracks: [other] },
    ];
    importList.value = [damaged];
    correctDuration(library, damaged, 1.5);
    const lengths = (tracks: readonly { id: string; durationSeconds: number }[]) =>
      tracks.map((track) => `${track.id}${track.durationSeconds}`);
    expect(lengths(store.queue.value)).toEqual(["O30", "D2"]);
    // The session is told, so a routine it holds outside the queue takes the length too.
    expect(session.current.value?.durationSeconds).toBe(2);
    expect(savedPlaylists.value.map((list) => lengths(list.tracks))).toEqual([["D2"], ["O30"]]);
    expect(savedPlaylists.value[1]!.tracks[0]).toBe(other);
    expect(lengths(importList.value)).toEqual(["D2"]);
  });
});
