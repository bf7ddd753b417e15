import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Library } from "../library/library";
import { testLibrary } from "../testing/library-fakes";
import { downloadCloudPlaylist, listCloudPlaylists } from "./cloud-playlists";
import { fakeCloud, type FakeCloud } from "../testing/fake-cloud-client";
import { createAccountState, type AccountState } from "./account-state";

const ID = "p1";
let cloud: FakeCloud;
let account: AccountState;
let logged: unknown[];
let library: Library;

beforeEach(() => {
  library = testLibrary();
  cloud = fakeCloud();
  account = createAccountState({ client: () => cloud.client });
  account.cloudPlaylists.value = [{ id: ID, name: "Floor", track_order: [], created_at: "" }];
  cloud.playlists.set(ID, { id: ID, name: "Floor", track_order: ["b", "a", "c"] });
  const row = (id: string, columns: Record<string, number | null>) => ({
    id,
    playlist_id: ID,
    title: `Title ${id}`,
    duration: 30,
    storage_path: `coach-1/${ID}/${id}`,
    created_at: "2024-01-01T00:00:00Z",
    ...columns,
  });
  cloud.tracks.push(
    row("a", { start_seconds: 2, end_seconds: null, tempo_percent: -5, gain_offset_db: null }),
    row("b", {}),
    row("c", { fade_out_seconds: 3 }),
  );
  cloud.objects.set(`coach-1/${ID}/a`, new File(["a"], "a", { type: "audio/wav" }));
  cloud.objects.set(`coach-1/${ID}/b`, new File(["b"], "b", { type: "audio/wav" }));
  logged = [];
  vi.spyOn(console, "error").mockImplementation((text: unknown) => void logged.push(text));
});
afterEach(() => {
  vi.restoreAllMocks();
});

const urls = (file: File) => `blob:${file.name}`;

describe("downloading with routine settings and notices", () => {
  it("brings each track's settings back and names the tracks that came without audio", async () => {
    await downloadCloudPlaylist(account, library.playlists, ID, urls);
    const [playlist] = library.savedPlaylists.value;
    expect(playlist!.tracks.map((track) => track.id)).toEqual(["b", "a"]);
    expect(playlist!.tracks[1]).toMatchObject({ startSeconds: 2, tempoPercent: -5 });
    expect(Object.keys(playlist!.tracks[0]!)).not.toContain("startSeconds");
    expect(Object.keys(playlist!.tracks[1]!)).not.toContain("endSeconds");
    expect(logged).toEqual(["Error downloading track:"]);
    expect(account.cloudNotices.value).toEqual([
      `"Floor" was downloaded without the audio of "Title c".`,
    ]);
  });

  it.each([
    {
      case: "a playlist gone from the cloud",
      arrange: (c: FakeCloud) => c.playlists.clear(),
      notice: `Could not download "Floor": it is no longer in the cloud.`,
      log: [],
    },
    {
      case: "a damaged track order",
      arrange: (c: FakeCloud) => (c.playlists.get(ID)!.track_order = "b,a"),
      notice: `Could not download "Floor": track_order is not a list.`,
      log: ["Error downloading track:", "Download failed:"],
    },
  ])("$case merges nothing and says so", async ({ arrange, notice, log }) => {
    arrange(cloud);
    await downloadCloudPlaylist(account, library.playlists, ID, urls);
    expect(library.savedPlaylists.value).toEqual([]);
    expect(account.cloudNotices.value).toEqual([notice]);
    expect(logged).toEqual(log);
  });

  it("shows a refused list beside its console line", async () => {
    cloud.fail.select = true;
    expect(await listCloudPlaylists(account)).toEqual([]);
    expect(logged).toEqual(["Error fetching playlists:"]);
    expect(account.cloudNotices.value).toEqual([
      "Could not load the cloud playlists: select refused.",
    ]);
  });
});
