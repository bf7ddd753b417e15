import { beforeEach, describe, expect, it } from "vitest";
import { TIMER_FILE_TYPE, timerOfUrl } from "../library/timer-fields";
import { makeTimerTrack } from "../library/timer-track";
import type { Library } from "../library/library";
import { testLibrary, track } from "../testing/library-fakes";
import { fakeCloud, type FakeCloud } from "../testing/fake-cloud-client";
import { createAccountState, type AccountState } from "./account-state";
import { downloadCloudPlaylist } from "./cloud-playlists";
import { uploadPlan } from "./cloud-upload";

const ID = "p1";
let cloud: FakeCloud;
let account: AccountState;
let library: Library;

beforeEach(() => {
  library = testLibrary();
  cloud = fakeCloud();
  account = createAccountState({ client: () => cloud.client });
});

const fall = () =>
  makeTimerTrack({
    title: "Fall Clock",
    seconds: 30,
    calls: [20, 10],
    closing: true,
    preset: "fall",
  })!;

describe("a timer in a cloud copy of a playlist", () => {
  it("goes up as a file of the timer's type, whatever type the store gave its file back", () => {
    const timer = fall();
    // As read back from a store that lost the type.
    const stored = { ...timer, file: new File([timer.file], timer.file.name) };
    const plan = uploadPlan({ id: ID, name: "Beam", tracks: [track("a"), stored] }, "coach-1");
    expect(plan.objects.map((object) => object.contentType)).toEqual([
      "audio/mpeg",
      TIMER_FILE_TYPE,
    ]);
    expect(plan.tracks[1]).toMatchObject({ title: "Fall Clock", duration: 30 });
  });

  it.each([
    ["a timer's file", true],
    ["a damaged one", false],
  ])("comes back down as the same timer from %s", async (_case, whole) => {
    const timer = fall();
    const file = whole ? timer.file : new File(["{not json"], "x", { type: TIMER_FILE_TYPE });
    account.cloudPlaylists.value = [{ id: ID, name: "Beam", track_order: [], created_at: "" }];
    cloud.playlists.set(ID, { id: ID, name: "Beam", track_order: [timer.id] });
    cloud.tracks.push({
      id: timer.id,
      playlist_id: ID,
      title: timer.title,
      duration: 30,
      storage_path: `coach-1/${ID}/${timer.id}`,
      created_at: "2024-01-01T00:00:00Z",
    });
    cloud.objects.set(`coach-1/${ID}/${timer.id}`, new File([file], timer.id, { type: file.type }));
    await downloadCloudPlaylist(account, library.playlists, ID, (f: File) => `blob:${f.name}`);
    const back = library.savedPlaylists.value[0]!.tracks[0]!;
    if (whole) {
      expect(back).toMatchObject({
        timerSeconds: 30,
        timerCalls: [20, 10],
        timerClosing: true,
        timerPreset: "fall",
      });
      expect(timerOfUrl(back.url)).toEqual({ seconds: 30, calls: [20, 10], closing: true });
    } else {
      // Not a timer, never a crash: it shows as a track that will not play, title kept.
      expect(back.timerSeconds).toBeUndefined();
      expect(back.title).toBe("Fall Clock");
    }
  });
});
