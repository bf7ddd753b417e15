import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { resetCollections, savedPlaylists } from "../../library/collections";
import { createQueueStore } from "../../library/queue-store";
import { makeTrack } from "../../playback/fakes";
import {
  cancelRoutineSheet,
  changeRoutine,
  draftTrack,
  moveHandle,
  nearerHandle,
  openRoutineSheet,
  pointText,
  routineDraft,
  saveRoutineSheet,
  tempoBadge,
} from "./routine-sheet";

const engine = { endPreview: () => {} };
beforeEach(() => {
  resetCollections();
  openRoutineSheet(makeTrack("A", 10));
});
afterEach(() => cancelRoutineSheet(engine));

const settings = () => routineDraft.value!.settings;

describe("the sheet's settings", () => {
  it.each([
    [
      "a start inside the file",
      () => changeRoutine({ startSeconds: 2 }),
      { startSeconds: 2, endSeconds: null },
    ],
    [
      "an end inside the file",
      () => changeRoutine({ endSeconds: 5 }),
      { startSeconds: 0, endSeconds: 5 },
    ],
    [
      "an end dragged onto the start stops a second after it",
      () => {
        changeRoutine({ startSeconds: 4 });
        moveHandle("end", 3);
      },
      { startSeconds: 4, endSeconds: 5 },
    ],
    [
      "a start dragged past the end stops a second before it",
      () => {
        changeRoutine({ endSeconds: 5 });
        moveHandle("start", 8);
      },
      { startSeconds: 4, endSeconds: 5 },
    ],
    [
      "an end dragged to the file's end is no end point",
      () => {
        changeRoutine({ endSeconds: 5 });
        moveHandle("end", 11);
      },
      { startSeconds: 0, endSeconds: null },
    ],
    [
      "a typed tempo beyond the range stops at +20 %",
      () => changeRoutine({ tempoPercent: 50 }),
      { tempoPercent: 20 },
    ],
    [
      "a typed fade beyond 10 s stops there",
      () => changeRoutine({ fadeOutSeconds: 30 }),
      { fadeOutSeconds: 10 },
    ],
    [
      "a typed gain below -12 dB stops there",
      () => changeRoutine({ gainOffsetDb: -40 }),
      { gainOffsetDb: -12 },
    ],
  ])("%s", (_case, act, expected) => {
    act();
    expect(settings()).toMatchObject(expected);
  });

  it.each([
    [1, "start"],
    [4.9, "start"],
    [5, "end"],
    [9, "end"],
  ] as const)("a press at %s s takes the %s handle of a 0..10 routine", (seconds, handle) => {
    expect(nearerHandle(routineDraft.value!, seconds)).toBe(handle);
  });
});

describe("saving and cancelling", () => {
  it("save puts the settings on the track everywhere it is held; cancel changes nothing", () => {
    const store = createQueueStore();
    const track = makeTrack("A", 10);
    store.setQueue([track]);
    savedPlaylists.value = [{ id: "p", name: "Floor", tracks: [track] }];
    openRoutineSheet(track);
    changeRoutine({ startSeconds: 2, endSeconds: 5 });
    cancelRoutineSheet(engine);
    expect(store.queue.value[0]).toBe(track);

    openRoutineSheet(track);
    changeRoutine({ startSeconds: 2, endSeconds: 5, tempoPercent: 10 });
    expect(draftTrack.value).toMatchObject({ startSeconds: 2, endSeconds: 5, tempoPercent: 10 });
    saveRoutineSheet(store, engine);
    expect(routineDraft.value).toBeNull();
    expect(store.queue.value[0]).toMatchObject({
      startSeconds: 2,
      endSeconds: 5,
      tempoPercent: 10,
    });
    expect(savedPlaylists.value[0]!.tracks[0]).toMatchObject({ startSeconds: 2, tempoPercent: 10 });
  });
});

describe("texts", () => {
  it.each([
    [0, "0:00.0"],
    [2.25, "0:02.3"],
    [65.4, "1:05.4"],
  ])("point %s s reads %s", (seconds, text) => {
    expect(pointText(seconds)).toBe(text);
  });

  it.each([
    [null, null],
    [{}, null],
    [{ tempoPercent: 0 }, null],
    [{ tempoPercent: 10 }, "Tempo 110%"],
    [{ tempoPercent: -15 }, "Tempo 85%"],
  ])("badge of %o: %s", (track, badge) => {
    expect(tempoBadge(track)).toBe(badge);
  });
});
