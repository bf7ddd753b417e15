import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { Library } from "../../library/library";
import { PLAIN_ROUTINE, routineFields } from "../../library/routine";
import { testLibrary } from "../../testing/library-fakes";
import { makeTrack } from "../../testing/playback-fakes";
import {
  createRoutineSheet,
  fieldText,
  nearerHandle,
  tempoBadge,
  type RoutineSheet,
} from "./routine-sheet";
import { pointText } from "./routine-entry-text";

const engine = { send: async () => {} };
let library: Library;
let sheet: RoutineSheet;

beforeEach(() => {
  library = testLibrary();
  sheet = createRoutineSheet();
  sheet.openRoutineSheet(makeTrack("A", 10));
});
afterEach(() => sheet.cancelRoutineSheet(engine));

const settings = () => sheet.routineDraft.value!.settings;

describe("the sheet's settings", () => {
  it.each([
    [
      "a start inside the file",
      () => sheet.changeRoutine({ startSeconds: 2 }),
      { startSeconds: 2, endSeconds: null },
    ],
    [
      "an end inside the file",
      () => sheet.changeRoutine({ endSeconds: 5 }),
      { startSeconds: 0, endSeconds: 5 },
    ],
    [
      "an end dragged onto the start stops a second after it",
      () => {
        sheet.changeRoutine({ startSeconds: 4 });
        sheet.moveHandle("end", 3);
      },
      { startSeconds: 4, endSeconds: 5 },
    ],
    [
      "a start dragged past the end stops a second before it",
      () => {
        sheet.changeRoutine({ endSeconds: 5 });
        sheet.moveHandle("start", 8);
      },
      { startSeconds: 4, endSeconds: 5 },
    ],
    [
      "an end dragged to the file's end is no end point",
      () => {
        sheet.changeRoutine({ endSeconds: 5 });
        sheet.moveHandle("end", 11);
      },
      { startSeconds: 0, endSeconds: null },
    ],
    [
      "a typed tempo beyond the range stops at +20 %",
      () => sheet.changeRoutine({ tempoPercent: 50 }),
      { tempoPercent: 20 },
    ],
    [
      "a typed fade beyond 10 s stops there",
      () => sheet.changeRoutine({ fadeOutSeconds: 30 }),
      { fadeOutSeconds: 10 },
    ],
    [
      "a typed gain below -12 dB stops there",
      () => sheet.changeRoutine({ gainOffsetDb: -40 }),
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
    expect(nearerHandle(sheet.routineDraft.value!, seconds)).toBe(handle);
  });
});

describe("typed entries", () => {
  const typed = (entries: [Parameters<typeof sheet.typeRoutineField>[0], string][]) => () => {
    for (const [field, text] of entries) sheet.typeRoutineField(field, text);
  };
  it.each([
    [
      "an emptied end keeps the trim; the field keeps the coach's text",
      typed([
        ["startSeconds", "5"],
        ["endSeconds", "8"],
        ["endSeconds", ""],
      ]),
      { startSeconds: 5, endSeconds: 8 },
      { endSeconds: "" },
    ],
    [
      "letters in tempo and NaN in gain keep both",
      typed([
        ["tempoPercent", "10"],
        ["gainOffsetDb", "3"],
        ["tempoPercent", "fast"],
        ["gainOffsetDb", "NaN"],
      ]),
      { tempoPercent: 10, gainOffsetDb: 3 },
      { tempoPercent: "fast", gainOffsetDb: "NaN" },
    ],
    [
      "an end before the start is held back, and taken once the start moves before it",
      typed([
        ["startSeconds", "5"],
        ["endSeconds", "3"],
        ["startSeconds", "1"],
      ]),
      { startSeconds: 1, endSeconds: 3 },
      {},
    ],
    [
      "a refused end is replaced by a dragged one",
      () => {
        sheet.typeRoutineField("endSeconds", "abc");
        sheet.moveHandle("end", 7);
      },
      { endSeconds: 7 },
      {},
    ],
    [
      "the track's end typed into End, as the untouched field shows it, is no end point",
      typed([
        ["endSeconds", "5"],
        ["endSeconds", "0:10"],
      ]),
      { endSeconds: null },
      {},
    ],
    [
      "a good value typed after a refusal is taken",
      typed([
        ["fadeOutSeconds", "11"],
        ["fadeOutSeconds", "2,5"],
      ]),
      { fadeOutSeconds: 2.5 },
      {},
    ],
  ])("%s", (_case, act, expected, refusedTexts: Record<string, string>) => {
    act();
    const draft = sheet.routineDraft.value!;
    expect(draft.settings).toMatchObject(expected);
    expect(Object.keys(draft.refused).sort()).toEqual(Object.keys(refusedTexts).sort());
    for (const [field, text] of Object.entries(refusedTexts)) {
      expect(fieldText(draft, field as keyof typeof draft.refused)).toBe(text);
    }
    expect(sheet.canSaveRoutine.value).toBe(Object.keys(refusedTexts).length === 0);
  });

  it("an end refused for its order names the start as it stands after the start moves", () => {
    sheet.typeRoutineField("startSeconds", "5");
    sheet.typeRoutineField("endSeconds", "4");
    sheet.typeRoutineField("startSeconds", "3.5");
    expect(sheet.routineDraft.value!.refused.endSeconds?.problem).toBe(
      "End: at least 1 s after Start (0:03.5)",
    );
  });

  it("a field shows its value once taken: rounded, and the file's end for no end point", () => {
    sheet.typeRoutineField("startSeconds", "0:02,25");
    expect(fieldText(sheet.routineDraft.value!, "startSeconds")).toBe("0:02.3");
    expect(fieldText(sheet.routineDraft.value!, "endSeconds")).toBe("0:10");
    sheet.typeRoutineField("tempoPercent", "9,6");
    expect(fieldText(sheet.routineDraft.value!, "tempoPercent")).toBe("10");
  });
});

describe("Reset", () => {
  it("brings back the routine as it comes, refused texts included, and keeps it only on Save", () => {
    const track = {
      ...makeTrack("A", 60),
      startSeconds: 5,
      endSeconds: 30,
      fadeOutSeconds: 2,
      tempoPercent: 10,
      gainOffsetDb: -3,
    };
    library.queue.setQueue([track]);
    sheet.openRoutineSheet(track);
    sheet.typeRoutineField("gainOffsetDb", "99");
    expect([sheet.canResetRoutine.value, sheet.canSaveRoutine.value]).toEqual([true, false]);
    sheet.resetRoutineSheet();
    const draft = sheet.routineDraft.value!;
    expect(draft.settings).toEqual(PLAIN_ROUTINE);
    expect(draft.refused).toEqual({});
    expect(fieldText(draft, "endSeconds")).toBe("1:00");
    expect([sheet.canResetRoutine.value, sheet.canSaveRoutine.value]).toEqual([false, true]);
    // Nothing is kept until Save.
    expect(library.queue.queue.value[0]).toBe(track);
    sheet.saveRoutineSheet(library, engine);
    expect(routineFields(library.queue.queue.value[0]!)).toEqual({});
  });
});

describe("saving and cancelling", () => {
  it("a refused field stops Save: nothing is stored and the sheet stays open", () => {
    const store = library.queue;
    const track = { ...makeTrack("A", 60), startSeconds: 5, endSeconds: 30, tempoPercent: 10 };
    store.setQueue([track]);
    sheet.openRoutineSheet(track);
    sheet.typeRoutineField("endSeconds", "");
    sheet.typeRoutineField("tempoPercent", "abc");
    expect(sheet.saveRoutineSheet(library, engine)).toBe(false);
    expect(sheet.routineDraft.value).not.toBeNull();
    expect(store.queue.value[0]).toBe(track);
  });

  it("save puts the settings on the track everywhere it is held; cancel changes nothing", () => {
    const store = library.queue;
    const track = makeTrack("A", 10);
    store.setQueue([track]);
    library.savedPlaylists.value = [{ id: "p", name: "Floor", tracks: [track] }];
    sheet.openRoutineSheet(track);
    sheet.changeRoutine({ startSeconds: 2, endSeconds: 5 });
    sheet.cancelRoutineSheet(engine);
    expect(store.queue.value[0]).toBe(track);

    sheet.openRoutineSheet(track);
    sheet.changeRoutine({ startSeconds: 2, endSeconds: 5, tempoPercent: 10 });
    expect(sheet.draftTrack.value).toMatchObject({
      startSeconds: 2,
      endSeconds: 5,
      tempoPercent: 10,
    });
    sheet.saveRoutineSheet(library, engine);
    expect(sheet.routineDraft.value).toBeNull();
    expect(store.queue.value[0]).toMatchObject({
      startSeconds: 2,
      endSeconds: 5,
      tempoPercent: 10,
    });
    expect(library.savedPlaylists.value[0]!.tracks[0]).toMatchObject({
      startSeconds: 2,
      tempoPercent: 10,
    });
  });
});

describe("the meet's rule and entry", () => {
  it("are saved with the routine, and Reset, which brings back the music as it comes, keeps them", () => {
    const track = { ...makeTrack("A", 100), ruleProfile: "aerobic", entryClub: "Northside" };
    library.queue.setQueue([track]);
    library.savedPlaylists.value = [{ id: "p", name: "Floor", tracks: [track] }];
    sheet.openRoutineSheet(track);
    sheet.changeRoutine({ tempoPercent: 10 });
    sheet.changeEntry("entryGymnast", "  Ana Silva ");
    sheet.resetRoutineSheet();
    sheet.saveRoutineSheet(library, engine);
    const kept = { ruleProfile: "aerobic", entryClub: "Northside", entryGymnast: "Ana Silva" };
    expect(routineFields(library.queue.queue.value[0]!)).toEqual(kept);
    expect(routineFields(library.savedPlaylists.value[0]!.tracks[0]!)).toEqual(kept);
  });

  it.each([
    { name: "a profile", pick: "wag-floor", change: {}, rules: { ruleProfile: "wag-floor" } },
    { name: "none", pick: "", change: {}, rules: {} },
    {
      name: "the coach's own bounds",
      pick: "custom",
      change: { ruleMinSeconds: 60, ruleTimedFrom: "sound" as const },
      rules: {
        ruleProfile: "custom",
        ruleMinSeconds: 60,
        ruleMaxSeconds: 90,
        ruleTimedFrom: "sound",
      },
    },
    // A minimum above the maximum cannot be met: it is not kept.
    {
      name: "a minimum above the maximum",
      pick: "custom",
      change: { ruleMinSeconds: 95 },
      rules: { ruleProfile: "custom", ruleMaxSeconds: 90, ruleTimedFrom: "start" },
    },
  ])("picking $name", ({ pick, change, rules }) => {
    sheet.pickRuleProfile(pick);
    sheet.changeCustomRule(change);
    expect(sheet.routineDraft.value!.rules).toEqual(rules);
    sheet.saveRoutineSheet(library, engine);
  });

  it("an emptied entry field is let go", () => {
    sheet.changeEntry("entryNumber", "12");
    sheet.changeEntry("entryNumber", "   ");
    expect(sheet.routineDraft.value!.entry).toEqual({});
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
