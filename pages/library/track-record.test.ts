import { describe, expect, it } from "vitest";
import { requestResult } from "./idb-requests";
import { toQueueRecord } from "./persistence";
import { rebuildTrack } from "./track";
import { sameTrackRecordFields, trackRecordFields, type TrackRecordFields } from "./track-record";
import { audioFile, everyTrackField, testDatabase } from "../testing/library-fakes";

const full = everyTrackField();
const file = audioFile(full.fileName, "audio/mpeg", "floor bytes");

describe("every field of the track record", () => {
  it.each<[string, () => Promise<TrackRecordFields & { file: File }>]>([
    ["the mapper itself", async () => ({ ...trackRecordFields(full), file })],
    [
      "the queue store, after a restart",
      async () => {
        const { database, reopen } = testDatabase();
        await database.saveQueue([{ ...full, file }]);
        return (await reopen().loadQueue())[0]!;
      },
    ],
    [
      "a saved playlist, after a restart",
      async () => {
        const { database, reopen } = testDatabase();
        await database.saveSavedPlaylists([
          { id: "p", name: "Floor", tracks: [{ ...full, file }] },
        ]);
        return (await reopen().loadSavedPlaylists())[0]!.tracks[0]!;
      },
    ],
    [
      "the playing track rebuilt from its queue record",
      async () => rebuildTrack(toQueueRecord(rebuildTrack({ ...full, file }, () => "blob:a"))),
    ],
  ])("comes back from %s", async (_form, roundTrip) => {
    const back = await roundTrip();
    expect(back).toMatchObject(full);
    expect(trackRecordFields(back)).toEqual(full);
    expect(await back.file.text()).toBe("floor bytes");
  });

  // A field the comparison misses is a change the stores never write.
  it.each(Object.keys(full) as Array<keyof TrackRecordFields>)(
    "a change of %s alone is a change of the record",
    (key) => {
      const value: unknown = full[key];
      const changed =
        key === "ruleTimedFrom"
          ? "start"
          : typeof value === "object"
            ? structuredClone(value) // a replaced analysis is another array
            : typeof value === "number"
              ? value + 1
              : `${String(value)}x`;
      expect(sameTrackRecordFields(full, { ...full, [key]: changed })).toBe(false);
      expect(sameTrackRecordFields(full, { ...full })).toBe(true);
    },
  );
});

describe("older records", () => {
  const base = {
    id: "old",
    title: "Vault",
    fileName: "Vault.wav",
    durationSeconds: 5,
    uploadedAt: "2024-01-01T00:00:00.000Z",
  };

  it.each<[string, string, Record<string, unknown>]>([
    [
      "a queue record that carries its audio",
      "currentQueue",
      {
        ...base,
        fileData: new TextEncoder().encode("vault bytes").buffer,
        fileType: "audio/wav",
      },
    ],
    [
      "a playlist whose track keeps its File whole",
      "savedPlaylists",
      {
        id: "p",
        name: "Beam",
        tracks: [{ ...base, file: new File(["vault bytes"], "Vault.wav", { type: "audio/wav" }) }],
      },
    ],
  ])("%s loads with the fields it has and no others", async (_form, store, raw) => {
    const { database, reopen } = testDatabase();
    const db = await database.open();
    const old = db.transaction([store], "readwrite");
    old.objectStore(store).put(raw);
    await new Promise((resolve) => (old.oncomplete = resolve));

    const restarted = reopen();
    const [loaded] =
      store === "currentQueue"
        ? await restarted.loadQueue()
        : (await restarted.loadSavedPlaylists())[0]!.tracks;
    expect(trackRecordFields(loaded!)).toEqual(base);
    expect(loaded).not.toHaveProperty("audioSize");
    expect(await loaded!.file.text()).toBe("vault bytes");
    expect(rebuildTrack(loaded!, () => "blob:old")).toMatchObject({
      ...base,
      sub: "Uploaded Track",
      duration: "0:05",
    });
    // The record it is written back as keeps every field the older one had.
    await restarted.saveQueue([loaded!]);
    const [written] = await requestResult<Record<string, unknown>[]>(
      db.transaction("currentQueue").objectStore("currentQueue").getAll(),
    );
    expect(written).toMatchObject(base);
  });
});
