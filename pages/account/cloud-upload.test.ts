import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { signal } from "@preact/signals-core";
import type { Playlist, Track } from "../library/track";
import type { ResumableTarget } from "./cloud-tus";
import {
  createCloudUploader,
  SINGLE_REQUEST_LIMIT_BYTES,
  uploadProgressText,
} from "./cloud-upload";
import { FAKE_TOKEN, fakeCloud, type FakeCloud } from "../testing/fake-cloud-client";
import { createAccountState, type AccountState } from "./account-state";

const PLAYLIST = "p1";
const path = (trackId: string) => `coach-1/${PLAYLIST}/${trackId}`;

function track(id: string, bytes = 8, extra: Partial<Track> = {}): Track {
  return {
    id,
    title: `Title ${id}`,
    fileName: `${id}.wav`,
    url: `blob:${id}`,
    durationSeconds: 2,
    uploadedAt: "2024-01-01T00:00:00.000Z",
    file: new File([new Uint8Array(bytes)], `${id}.wav`, { type: "audio/wav" }),
    ...extra,
  };
}

const savedPlaylists = signal<readonly Playlist[]>([]);

function keep(tracks: Track[], name = "Floor"): Playlist {
  const playlist = { id: PLAYLIST, name, tracks };
  savedPlaylists.value = [playlist];
  return playlist;
}

let cloud: FakeCloud;
let resumed: ResumableTarget[];
let refreshed: number;
let account: AccountState;
let upload: ReturnType<typeof createCloudUploader>;

beforeEach(() => {
  savedPlaylists.value = [];
  cloud = fakeCloud();
  account = createAccountState({ client: () => cloud.client });
  resumed = [];
  refreshed = 0;
  upload = createCloudUploader(account, {
    playlists: () => savedPlaylists.value,
    client: () => cloud.client,
    backendUrl: () => "http://cloud.test",
    resumable: async (target) => {
      cloud.calls.push(`resumable ${target.path}`);
      resumed.push(target);
      cloud.objects.set(target.path, target.file);
    },
    refresh: async () => {
      refreshed++;
    },
  });
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

/** Puts a playlist into the fake cloud as an earlier upload would have left it. */
function alreadyInCloud(trackIds: string[]): void {
  cloud.playlists.set(PLAYLIST, { id: PLAYLIST, name: "Floor", track_order: trackIds });
  for (const id of trackIds) {
    cloud.tracks.push({ id, playlist_id: PLAYLIST, storage_path: path(id) });
    cloud.objects.set(path(id), new File(["old"], id));
  }
}

describe("upload", () => {
  it("puts the files up one after another, then saves the playlist in one call", async () => {
    keep([track("a"), track("b"), track("a")]);
    let running = 0;
    let overlapped = false;
    const bucket = cloud.client.storage.from("audio-tracks");
    const plain = bucket.upload.bind(bucket);
    bucket.upload = (async (...args: Parameters<typeof plain>) => {
      overlapped ||= running > 0;
      running++;
      await new Promise((resolve) => setTimeout(resolve, 0));
      running--;
      return plain(...args);
    }) as typeof plain;

    expect(await upload(PLAYLIST)).toEqual({ ok: true });
    expect(overlapped).toBe(false);
    expect(cloud.calls).toEqual([
      "select playlists",
      "select tracks",
      `upload ${path("a")}`,
      `upload ${path("b")}`,
      "rpc save_playlist",
    ]);
    // A track listed twice is one row named twice in the order.
    expect(cloud.rpcArgs[0]!.playlist).toEqual({
      id: PLAYLIST,
      name: "Floor",
      track_order: ["a", "b", "a"],
      // New to the cloud: no version seen.
      version: null,
    });
    expect(cloud.rpcArgs[0]!.tracks.map((row) => row.id)).toEqual(["a", "b"]);
    expect(refreshed).toBe(1);
    expect(account.cloudNotices.value).toEqual([]);
  });

  it("sends each track's row with whole seconds and its routine settings", async () => {
    keep([
      track("a", 8, { durationSeconds: 183.6, tempoPercent: -10, fadeOutSeconds: 4 }),
      track("b", 8, { file: new File(["x"], "b") }),
    ]);
    await upload(PLAYLIST);
    expect(cloud.rpcArgs[0]!.tracks).toEqual([
      {
        id: "a",
        title: "Title a",
        duration: 184,
        storage_path: path("a"),
        start_seconds: null,
        end_seconds: null,
        fade_out_seconds: 4,
        tempo_percent: -10,
        gain_offset_db: null,
      },
      expect.objectContaining({ id: "b", duration: 2, tempo_percent: null }),
    ]);
  });

  it("shows which file goes up on the card, and nothing once done", async () => {
    keep([track("a"), track("b")]);
    const seen: string[] = [];
    const note = () => seen.push(uploadProgressText(account.uploadProgress.value.get(PLAYLIST)!));
    const bucket = cloud.client.storage.from("audio-tracks");
    const plain = bucket.upload.bind(bucket);
    bucket.upload = ((...args: Parameters<typeof plain>) => {
      note();
      return plain(...args);
    }) as typeof plain;
    const rpc = cloud.client.rpc.bind(cloud.client);
    cloud.client.rpc = ((...args: Parameters<typeof rpc>) => {
      note();
      return rpc(...args);
    }) as typeof rpc;
    await upload(PLAYLIST);
    expect(seen).toEqual(["Uploading 1 of 2", "Uploading 2 of 2", "Saving to cloud…"]);
    expect(account.uploadProgress.value.size).toBe(0);
  });

  it.each([
    [SINGLE_REQUEST_LIMIT_BYTES, "one request"],
    [SINGLE_REQUEST_LIMIT_BYTES + 1, "resumable"],
  ])("a file of %i bytes goes up by %s", async (bytes, way) => {
    keep([track("a", bytes)]);
    await upload(PLAYLIST);
    expect(cloud.calls[2]).toBe(
      way === "resumable" ? `resumable ${path("a")}` : `upload ${path("a")}`,
    );
    if (way === "resumable") {
      expect(await resumed[0]!.accessToken()).toBe(FAKE_TOKEN);
      expect(resumed[0]).toMatchObject({
        backendUrl: "http://cloud.test",
        bucket: "audio-tracks",
        path: path("a"),
        contentType: "audio/wav",
      });
    }
  });
});

describe("a failed upload", () => {
  it.each([
    {
      case: "second file refused",
      fail: (c: FakeCloud) => (c.fail.upload = (p) => p === path("b")),
      removed: [path("a"), path("b")],
      reason: `upload of ${path("b")} refused`,
    },
    {
      case: "save refused",
      fail: (c: FakeCloud) => (c.fail.rpc = true),
      removed: [path("a"), path("b")],
      reason: "save refused",
    },
  ])(
    "$case: takes away the files it put and names the playlist",
    async ({ fail, removed, reason }) => {
      keep([track("a"), track("b")]);
      fail(cloud);
      expect(await upload(PLAYLIST)).toEqual({ ok: false, reason });
      expect(cloud.calls.at(-1)).toBe(`remove ${removed.join(",")}`);
      expect(cloud.objects.size).toBe(0);
      expect(cloud.playlists.size).toBe(0);
      expect(account.cloudNotices.value).toEqual([
        `Could not upload "Floor": ${reason}. The cloud was left as it was.`,
      ]);
      expect(account.uploadProgress.value.size).toBe(0);
      expect(refreshed).toBe(0);
    },
  );

  it("keeps the audio of the copy already in the cloud", async () => {
    alreadyInCloud(["a"]);
    keep([track("a"), track("c")]);
    cloud.fail.rpc = true;
    await upload(PLAYLIST);
    expect(cloud.calls.at(-1)).toBe(`remove ${path("c")}`);
    expect([...cloud.objects.keys()]).toEqual([path("a")]);
    expect(cloud.tracks.map((row) => row.id)).toEqual(["a"]);
  });

  it("puts nothing up without a signed-in session", async () => {
    keep([track("a")]);
    cloud.fail.session = true;
    expect(await upload(PLAYLIST)).toEqual({ ok: false, reason: "you are not logged in" });
    expect(cloud.calls).toEqual([]);
    expect(account.cloudNotices.value).toHaveLength(1);
  });

  it("is retried into the same cloud playlist, never a copy", async () => {
    keep([track("a"), track("b")]);
    cloud.fail.rpc = true;
    await upload(PLAYLIST);
    cloud.fail.rpc = false;
    expect(await upload(PLAYLIST)).toEqual({ ok: true });
    expect([...cloud.playlists.keys()]).toEqual([PLAYLIST]);
    expect(cloud.tracks.map((row) => row.id)).toEqual(["a", "b"]);
  });
});

describe("replacing the cloud copy", () => {
  it("removes the audio of tracks no longer in the playlist, after the save", async () => {
    alreadyInCloud(["a", "b"]);
    keep([track("a")]);
    expect(await upload(PLAYLIST)).toEqual({ ok: true });
    expect(cloud.calls.slice(-2)).toEqual(["rpc save_playlist", `remove ${path("b")}`]);
    expect([...cloud.objects.keys()]).toEqual([path("a")]);
    expect(cloud.tracks.map((row) => row.id)).toEqual(["a"]);
  });

  it("runs once while the same playlist is already going up", async () => {
    keep([track("a")]);
    const first = upload(PLAYLIST);
    expect(upload(PLAYLIST)).toBe(first);
    await first;
    expect(cloud.calls.filter((call) => call.startsWith("rpc"))).toHaveLength(1);
  });
});

describe("a cloud copy changed on another device", () => {
  let conflicts: string[];
  beforeEach(() => {
    conflicts = [];
    upload = createCloudUploader(account, {
      playlists: () => savedPlaylists.value,
      client: () => cloud.client,
      backendUrl: () => "http://cloud.test",
      resumable: async () => {},
      refresh: async () => {},
      conflict: async (playlist) => {
        conflicts.push(playlist.name);
        return true;
      },
    });
  });

  it("goes up over the version this device last saved, and counts it on", async () => {
    keep([track("a")]);
    expect(await upload(PLAYLIST)).toEqual({ ok: true });
    keep([track("a"), track("b")]);
    expect(await upload(PLAYLIST)).toEqual({ ok: true });
    expect(cloud.rpcArgs.map((args) => args.playlist.version)).toEqual([null, 1]);
    expect(cloud.playlists.get(PLAYLIST)?.version).toBe(2);
    expect(conflicts).toEqual([]);
  });

  it("is refused before any file goes up, and the coach is asked, not told of a failure", async () => {
    keep([track("a")]);
    await upload(PLAYLIST);
    // Another device saved version 2 meanwhile.
    cloud.playlists.set(PLAYLIST, { ...cloud.playlists.get(PLAYLIST)!, version: 2 });
    cloud.calls.length = 0;
    keep([track("a")], "Floor renamed");
    expect(await upload(PLAYLIST)).toEqual({
      ok: false,
      reason: "it was changed on another device",
    });
    expect(cloud.calls).toEqual(["select playlists"]);
    expect(conflicts).toEqual(["Floor renamed"]);
    expect(account.cloudNotices.value).toEqual([]);
  });

  it("is refused by the save itself when it changes while the files go up", async () => {
    keep([track("a")]);
    await upload(PLAYLIST);
    cloud.fail.upload = () => {
      cloud.playlists.set(PLAYLIST, { ...cloud.playlists.get(PLAYLIST)!, version: 5 });
      return false;
    };
    keep([track("a"), track("b")]);
    expect((await upload(PLAYLIST)).ok).toBe(false);
    expect(cloud.tracks.map((row) => row.id)).toEqual(["a"]);
    // The file this upload put there for "b" is taken away again; "a" was the cloud's already.
    expect([...cloud.objects.keys()]).toEqual([path("a")]);
    expect(conflicts).toEqual(["Floor"]);
  });
});
