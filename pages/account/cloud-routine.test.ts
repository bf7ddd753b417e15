import { describe, expect, it } from "vitest";
import type { RoutineFields } from "../library/routine";
import { routineColumns, routineFromColumns, type CloudRoutineColumns } from "./cloud-routine";
import { toPlaylist } from "./cloud-playlists";
import { playUrlOf } from "../library/timer-fields";
import { everyTrackField } from "../testing/library-fakes";

const NONE: CloudRoutineColumns = {
  start_seconds: null,
  end_seconds: null,
  fade_out_seconds: null,
  tempo_percent: null,
  gain_offset_db: null,
};

describe("routine settings in the cloud's columns", () => {
  // The last column is what comes back: a setting at its plain value is not kept anywhere.
  it.each<[string, RoutineFields, CloudRoutineColumns, RoutineFields?]>([
    ["a plain track", {}, NONE],
    [
      "every setting",
      {
        startSeconds: 1.5,
        endSeconds: 60,
        fadeOutSeconds: 10,
        tempoPercent: 20,
        gainOffsetDb: -12,
      },
      {
        start_seconds: 1.5,
        end_seconds: 60,
        fade_out_seconds: 10,
        tempo_percent: 20,
        gain_offset_db: -12,
      },
    ],
    ["one setting", { gainOffsetDb: 3.5 }, { ...NONE, gain_offset_db: 3.5 }],
    ["a setting at its plain value", { tempoPercent: 0 }, NONE, {}],
  ])("%s goes up and comes back", (_case, fields, columns, back = fields) => {
    expect(routineColumns(fields)).toEqual(columns);
    expect(routineFromColumns(columns)).toEqual(back);
  });

  it.each<[string, Partial<CloudRoutineColumns>, RoutineFields]>([
    ["nulls leave the fields absent", NONE, {}],
    ["a row of an older backend", {}, {}],
    [
      "settings beyond their range are brought back in",
      { tempo_percent: 50 },
      { tempoPercent: 20 },
    ],
  ])("%s", (_case, columns, fields) => {
    expect(routineFromColumns(columns)).toEqual(fields);
  });

  it("reach the downloaded track", () => {
    const file = new File(["x"], "a.wav");
    const playlist = toPlaylist(
      {
        id: "p",
        name: "Floor",
        missingTitles: [],
        tracks: [
          {
            id: "a",
            title: "A",
            fileName: "a.wav",
            durationSeconds: 90,
            uploadedAt: "",
            file,
            ...routineFromColumns({ ...NONE, start_seconds: 4, fade_out_seconds: 2 }),
          },
        ],
      },
      () => "blob:a",
    );
    expect(playlist.tracks[0]).toMatchObject({ startSeconds: 4, fadeOutSeconds: 2 });
    expect(playlist.tracks[0]).not.toHaveProperty("tempoPercent");
  });

  it("every field of the record reaches the downloaded track, which reads as from the cloud", () => {
    const file = new File(["x"], "a.wav");
    const full = everyTrackField();
    const playlist = toPlaylist(
      { id: "p", name: "Floor", missingTitles: [], tracks: [{ ...full, file }] },
      () => "blob:a",
    );
    expect(playlist.tracks[0]).toEqual({
      ...full,
      sub: "Cloud Track",
      duration: "1:35",
      // The record is a timer: it plays through its own address, not a file's.
      url: playUrlOf({ ...full, file }, () => "blob:a"),
      file,
    });
  });
});
