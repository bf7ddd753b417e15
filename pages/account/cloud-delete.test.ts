import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { NOT_REMOVED_REASON, deleteCloudPlaylist } from "./cloud-delete";
import { fakeCloud, type FakeCloud } from "../testing/fake-cloud-client";
import { createAccountState, type AccountState } from "./account-state";

const ID = "p1";
let cloud: FakeCloud;
let refreshed: number;
let account: AccountState;

beforeEach(() => {
  cloud = fakeCloud();
  account = createAccountState({ client: () => cloud.client });
  refreshed = 0;
  cloud.playlists.set(ID, { id: ID, name: "Floor", track_order: ["a", "b"] });
  for (const id of ["a", "b"]) {
    const path = `coach-1/${ID}/${id}`;
    cloud.tracks.push({ id, playlist_id: ID, storage_path: path });
    cloud.objects.set(path, new File(["x"], id));
  }
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

const remove = () =>
  deleteCloudPlaylist(account, ID, "Floor", {
    client: () => cloud.client,
    refresh: async () => {
      refreshed++;
    },
  });

describe("deleting a cloud playlist", () => {
  it("removes the row first, then the files it named", async () => {
    expect(await remove()).toEqual({ ok: true });
    expect(cloud.calls).toEqual([
      "select tracks",
      "delete playlists",
      `remove coach-1/${ID}/a,coach-1/${ID}/b`,
    ]);
    expect(cloud.playlists.size + cloud.tracks.length + cloud.objects.size).toBe(0);
    expect(refreshed).toBe(1);
    expect(account.cloudNotices.value).toEqual([]);
  });

  it.each([
    {
      case: "another coach's playlist",
      arrange: (c: FakeCloud) => c.othersPlaylists.add(ID),
      reason: NOT_REMOVED_REASON,
    },
    {
      case: "one already gone",
      arrange: (c: FakeCloud) => c.playlists.clear(),
      reason: NOT_REMOVED_REASON,
    },
    {
      case: "a refused delete",
      arrange: (c: FakeCloud) => (c.fail.delete = true),
      reason: "delete refused",
    },
    {
      case: "unreadable tracks",
      arrange: (c: FakeCloud) => (c.fail.select = true),
      reason: "select refused",
    },
  ])("$case is reported as a failure and keeps the files", async ({ arrange, reason }) => {
    arrange(cloud);
    expect(await remove()).toEqual({ ok: false, reason });
    expect(cloud.calls.some((call) => call.startsWith("remove"))).toBe(false);
    expect(cloud.objects.size).toBe(2);
    expect(account.cloudNotices.value).toEqual([
      `Could not delete "Floor" from the cloud: ${reason}.`,
    ]);
  });

  it("says so when the files outlive the playlist", async () => {
    cloud.fail.remove = true;
    expect(await remove()).toEqual({ ok: false, reason: "remove refused" });
    expect(cloud.playlists.size).toBe(0);
    expect(account.cloudNotices.value).toEqual([
      `"Floor" was deleted from the cloud, but its audio files could not be removed: remove refused.`,
    ]);
  });
});
