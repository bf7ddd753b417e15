import { beforeEach, describe, expect, it } from "vitest";
import { makeTrack } from "../testing/playback-fakes";
import { fakeSession } from "../testing/library-fakes";
import { createCollections, type Collections } from "./collections";
import type { SessionHold } from "./session-hold";
import { createQueueStore, type QueueStore } from "./queue-store";
import { saveRoutine } from "./routine-edits";

let session: ReturnType<typeof fakeSession>;
let library: Collections & { queue: QueueStore; session: SessionHold };
beforeEach(() => {
  session = fakeSession();
  library = { ...createCollections(), queue: createQueueStore(), session: session.hold };
});

describe("saving a routine's settings", () => {
  it("reaches the queue, every playlist holding the track and the uploads, each entry keeping its audio", () => {
    const { queue: store, importList, savedPlaylists } = library;
    const queued = makeTrack("A", 60, "blob:rivo/queue-copy");
    store.setQueue([queued, makeTrack("B")]);
    const listed = makeTrack("A", 60, "blob:rivo/list-copy");
    savedPlaylists.value = [
      { id: "p", name: "Floor", tracks: [listed] },
      { id: "q", name: "Beam", tracks: [makeTrack("C")] },
    ];
    importList.value = [makeTrack("A", 60, "blob:rivo/upload-copy")];
    const beam = savedPlaylists.value[1];

    saveRoutine(library, "A", { startSeconds: 2, endSeconds: 5, tempoPercent: 10 });

    const edited = [
      store.queue.value[0]!,
      savedPlaylists.value[0]!.tracks[0]!,
      importList.value[0]!,
    ];
    for (const entry of edited) {
      expect(entry).toMatchObject({ id: "A", startSeconds: 2, endSeconds: 5, tempoPercent: 10 });
    }
    expect(edited.map((entry) => entry.url)).toEqual([
      "blob:rivo/queue-copy",
      "blob:rivo/list-copy",
      "blob:rivo/upload-copy",
    ]);
    expect(store.queue.value[1]).not.toHaveProperty("startSeconds");
    expect(savedPlaylists.value[1]).toBe(beam);
  });

  it("reaches the routine the session previews outside every list", () => {
    const outside = makeTrack("X", 60, "blob:rivo/preview");
    session.current.value = outside;
    saveRoutine(library, "X", { startSeconds: 3, tempoPercent: 0 });
    expect(session.current.value).toMatchObject({
      id: "X",
      startSeconds: 3,
      url: "blob:rivo/preview",
    });
    expect(session.edits).toHaveLength(1);
  });

  it("back to plain settings removes the fields, so the record takes its old shape", () => {
    const store = library.queue;
    store.setQueue([{ ...makeTrack("A"), startSeconds: 3, gainOffsetDb: -2 }]);
    saveRoutine(library, "A", { tempoPercent: 0 });
    expect(store.queue.value[0]).toEqual(makeTrack("A"));
  });
});
