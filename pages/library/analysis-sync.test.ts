import { afterEach, expect, it } from "vitest";
import { signal } from "@preact/signals-core";
import { createCollections } from "./collections";
import { startAnalysisSync } from "./analysis-sync";
import { toQueueRecord } from "./persistence";
import { createQueueStore } from "./queue-store";
import { createTrackAnalyser } from "./track-analyser";
import type { Track } from "./track";

const track = (id: string, extra: Partial<Track> = {}): Track => ({
  id,
  title: id,
  fileName: `${id}.wav`,
  url: `blob:${id}`,
  durationSeconds: 5,
  uploadedAt: "2024-01-01T00:00:00.000Z",
  file: new File([id], `${id}.wav`),
  ...extra,
});

let stop = () => {};
afterEach(() => stop());

it("measures stored tracks only once both lists have loaded, and writes each result into every list", async () => {
  const decoded: string[] = [];
  const analyser = createTrackAnalyser({
    async measure(file) {
      decoded.push(await file.text());
      return { loudnessLufs: -20, truePeakDbtp: -3, peaks: [0.2], silentStretches: [] };
    },
  });
  const store = createQueueStore();
  const { importList, savedPlaylists } = createCollections();
  const queueLoaded = signal(false);
  const savedPlaylistsLoaded = signal(false);
  const old = track("old");
  const known = track("known", {
    loudnessLufs: -9,
    truePeakDbtp: -1,
    peaks: [1],
    silentStretches: [],
  });
  store.setQueue([old, known]);
  savedPlaylists.value = [{ id: "p", name: "Floor", tracks: [old] }];
  stop = startAnalysisSync(
    {
      queue: store,
      importList,
      savedPlaylists,
      persistence: { queueLoaded, savedPlaylistsLoaded },
    },
    analyser,
  );

  queueLoaded.value = true;
  await analyser.idle();
  expect(decoded).toEqual([]);
  savedPlaylistsLoaded.value = true;
  importList.value = [track("new")];
  await analyser.idle();

  expect(decoded).toEqual(["old", "new"]);
  const [queuedOld, queuedKnown] = store.queue.value;
  expect(queuedOld).toMatchObject({ id: "old", url: "blob:old", loudnessLufs: -20 });
  expect(queuedKnown).toBe(known);
  expect(toQueueRecord(queuedOld!)).toMatchObject({ loudnessLufs: -20, peaks: [0.2] });
  expect(savedPlaylists.value[0]!.tracks[0]).toMatchObject({ id: "old", loudnessLufs: -20 });
  expect(importList.value[0]).toMatchObject({ id: "new", loudnessLufs: -20 });
});
