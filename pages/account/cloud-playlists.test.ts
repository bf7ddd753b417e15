import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import {
  ALPHA_ID,
  BEAM_ID,
  BETA_ID,
  COACH,
  coachPath,
  ECHO_ID,
  FLOOR_ID,
  GAMMA_ID,
  OTHER_LIST_ID,
} from "../../e2e/backend/fixtures";
import { STAND_IN_KEY, startStandIn, type StandIn } from "../../e2e/backend/server";
import type { Library } from "../library/library";
import type { Playlist } from "../library/track";
import {
  buildCloudPlaylist,
  downloadCloudPlaylist,
  downloadCloudTrack,
  fetchCloudPlaylist,
  listCloudPlaylists,
  sendCloudPlaylistToSession,
} from "./cloud-playlists";
import { fakeCloud } from "../testing/fake-cloud-client";
import { testLibrary } from "../testing/library-fakes";
import { testClient } from "../testing/test-client";
import { createAccountState, type AccountState } from "./account-state";
import type { BackendClient as AccountClient } from "./client";

let backend: StandIn;
let source: () => AccountClient | null = () => null;
let account: AccountState = createAccountState({ client: () => source() });
let errors: unknown[][];
let library: Library;

beforeAll(async () => {
  backend = await startStandIn({ port: 0 });
});
afterAll(() => backend.close());

beforeEach(async () => {
  // The cloud shows a coach only their own playlists and audio.
  const client = testClient(backend.url, STAND_IN_KEY);
  const { error } = await client.auth.signInWithPassword(COACH);
  expect(error).toBeNull();
  source = () => client;
  account = createAccountState({ client: () => source() });
  library = testLibrary();
  errors = [];
  vi.spyOn(console, "error").mockImplementation((...args: unknown[]) => void errors.push(args));
});
afterEach(() => {
  vi.restoreAllMocks();
});

const local = (id: string, name: string): Playlist => ({
  id,
  name,
  tracks: [],
});

describe("list", () => {
  it("lists newest first with each playlist's track summaries", async () => {
    const rows = await listCloudPlaylists(account);
    expect(rows.map((row) => row.name)).toEqual(["Floor Routines", "Beam Warm-up"]);
    expect(rows[0]!.tracks?.map((track) => track.title)).toEqual([
      "Alpha Tumble",
      "Beta Leap",
      "Gamma Turn",
      "Delta Missing",
    ]);
  });

  it("gives nothing and no request without a client", async () => {
    source = () => null;
    const before = backend.requests.length;
    expect(await listCloudPlaylists(account)).toEqual([]);
    expect(await buildCloudPlaylist(account, FLOOR_ID)).toBeNull();
    expect(await downloadCloudTrack(account, coachPath("floor/alpha-tumble.wav"))).toBeNull();
    expect(backend.requests.length).toBe(before);
  });

  it("logs a refused query and gives an empty list", async () => {
    const wrongKey = testClient(backend.url, "not-the-key");
    source = () => wrongKey;
    expect(await listCloudPlaylists(account)).toEqual([]);
    expect(errors.map((args) => args[0])).toEqual(["Error fetching playlists:"]);
  });
});

describe("fetch and download", () => {
  it.each([
    ["a missing playlist", "no-such-id"],
    ["another coach's playlist", OTHER_LIST_ID],
  ])("reads %s as none without a message", async (_case, id) => {
    expect(await fetchCloudPlaylist(account, id)).toEqual({
      playlist: null,
      tracks: [],
    });
    expect(await buildCloudPlaylist(account, id)).toBeNull();
    expect(errors).toEqual([]);
  });

  it.each([
    ["floor/alpha-tumble.wav", "alpha-tumble.wav", "audio/wav"],
    ["beam/", "track.mp3", "audio/mpeg"],
  ])("names the file of %s %s with type %s", async (path, name, type) => {
    const file = await downloadCloudTrack(account, coachPath(path));
    expect(file?.name).toBe(name);
    expect(file?.type).toBe(type);
    expect(file?.size).toBeGreaterThan(44);
  });

  it("logs a failed file download and gives none", async () => {
    expect(await downloadCloudTrack(account, coachPath("floor/delta-missing.wav"))).toBeNull();
    expect(errors.map((args) => args[0])).toEqual(["Error downloading track:"]);
  });

  it("builds in track_order order, skipping unknown ids and failed files", async () => {
    const playlist = await buildCloudPlaylist(account, FLOOR_ID);
    expect(playlist?.name).toBe("Floor Routines");
    expect(playlist?.tracks.map((track) => track.id)).toEqual([BETA_ID, ALPHA_ID, GAMMA_ID]);
    expect(playlist?.tracks[0]).toMatchObject({
      title: "Beta Leap",
      fileName: "beta-leap.wav",
      durationSeconds: 3,
      uploadedAt: "2024-03-01T10:00:00+00:00",
    });
  });

  it("downloads the files one after another", async () => {
    const before = backend.requests.length;
    await buildCloudPlaylist(account, FLOOR_ID);
    const downloads = backend.requests
      .slice(before)
      .filter((request) => request.path.startsWith("/storage/"))
      .map((request) => request.path.split("/").pop());
    // Query order, not playing order.
    expect(downloads).toEqual([
      "alpha-tumble.wav",
      "beta-leap.wav",
      "gamma-turn.wav",
      "delta-missing.wav",
    ]);
  });
});

describe("downloadCloudPlaylist", () => {
  const urls = (file: File) => `blob:${file.name}`;

  it("appends a new playlist of cloud tracks and clears the spinner", async () => {
    library.savedPlaylists.value = [local("mine", "Mine")];
    const running = downloadCloudPlaylist(account, library.playlists, BEAM_ID, urls);
    expect(account.downloadingPlaylistId.value).toBe(BEAM_ID);
    await running;
    expect(account.downloadingPlaylistId.value).toBeNull();
    expect(library.savedPlaylists.value.map((playlist) => playlist.name)).toEqual([
      "Mine",
      "Beam Warm-up",
    ]);
    expect(library.savedPlaylists.value[1]!.tracks[0]).toMatchObject({
      id: ECHO_ID,
      sub: "Cloud Track",
      duration: "0:02",
      fileName: "track.mp3",
      url: "blob:track.mp3",
    });
  });

  it("replaces a saved playlist with the same id in its place", async () => {
    library.savedPlaylists.value = [local("a", "A"), local(FLOOR_ID, "Old Floor"), local("b", "B")];
    await downloadCloudPlaylist(account, library.playlists, FLOOR_ID, urls);
    expect(library.savedPlaylists.value.map((playlist) => playlist.name)).toEqual([
      "A",
      "Floor Routines",
      "B",
    ]);
    expect(library.savedPlaylists.value[1]!.tracks).toHaveLength(3);
  });

  it("merges nothing and logs when track_order is not a list", async () => {
    // The cloud's table refuses such a row, so a fake cloud serves it.
    const cloud = fakeCloud();
    cloud.playlists.set(FLOOR_ID, { id: FLOOR_ID, name: "Floor Routines", track_order: "beta" });
    cloud.tracks.push({ id: "beta", playlist_id: FLOOR_ID, storage_path: "floor/beta-leap.wav" });
    cloud.objects.set("floor/beta-leap.wav", new File(["RIFF"], "beta-leap.wav"));
    source = () => cloud.client;
    await downloadCloudPlaylist(account, library.playlists, FLOOR_ID, urls);
    expect(cloud.calls).toContain("download floor/beta-leap.wav");
    expect(library.savedPlaylists.value).toEqual([]);
    expect(account.downloadingPlaylistId.value).toBeNull();
    expect(errors.map((args) => args[0])).toContain("Download failed:");
  });

  it("sends to the session only what was downloaded", async () => {
    const raised: Playlist[] = [];
    await sendCloudPlaylistToSession(
      account,
      library.playlists,
      FLOOR_ID,
      (playlist) => raised.push(playlist),
      urls,
    );
    await sendCloudPlaylistToSession(
      account,
      library.playlists,
      "no-such-id",
      (playlist) => raised.push(playlist),
      urls,
    );
    expect(raised.map((playlist) => playlist.tracks.map((track) => track.id))).toEqual([
      [BETA_ID, ALPHA_ID, GAMMA_ID],
    ]);
    expect(raised[0]!.tracks.every((track) => track.url.startsWith("blob:"))).toBe(true);
  });
});
