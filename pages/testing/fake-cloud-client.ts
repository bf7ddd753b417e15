// Test double of the backend client for the upload and delete operations: an in-memory cloud
// holding one coach's playlists, track rows and audio objects, with failures switched on by test.
import type { BackendClient } from "../account/client";

export const FAKE_USER_ID = "coach-1";
export const FAKE_TOKEN = "token-1";

interface TrackRow {
  id: string;
  playlist_id: string;
  storage_path: string;
  [column: string]: unknown;
}

type Result = { data: unknown; error: { message: string; code?: string } | null };

export interface FakeCloud {
  client: BackendClient;
  /** Every call that reaches the cloud, in order: "upload <path>", "rpc save_playlist", … */
  calls: string[];
  objects: Map<string, File>;
  playlists: Map<string, { id: string; name: string; track_order: unknown; version?: number }>;
  tracks: TrackRow[];
  rpcArgs: {
    playlist: { id: string; name: string; track_order: string[]; version?: number | null };
    tracks: TrackRow[];
  }[];
  fail: {
    upload?: (path: string) => boolean;
    rpc?: boolean;
    select?: boolean;
    delete?: boolean;
    remove?: boolean;
    session?: boolean;
  };
  /** Playlist ids held by another account: their delete removes no row. */
  othersPlaylists: Set<string>;
}

const refused = (message: string): Result => ({ data: null, error: { message } });

export function fakeCloud(): FakeCloud {
  const cloud: FakeCloud = {
    client: null as unknown as BackendClient,
    calls: [],
    objects: new Map(),
    playlists: new Map(),
    tracks: [],
    rpcArgs: [],
    fail: {},
    othersPlaylists: new Set(),
  };

  function query(table: string) {
    let action: "select" | "delete" = "select";
    let window: [number, number?] = [0];
    const filters: [string, unknown][] = [];
    const run = (): Result => {
      const matches = (row: Record<string, unknown>) =>
        filters.every(([column, value]) => row[column] === value);
      if (action === "select") {
        cloud.calls.push(`select ${table}`);
        if (cloud.fail.select) return refused("select refused");
        const rows = table === "tracks" ? cloud.tracks : [...cloud.playlists.values()];
        return { data: rows.filter(matches).slice(...window), error: null };
      }
      cloud.calls.push(`delete ${table}`);
      if (cloud.fail.delete) return refused("delete refused");
      const gone = [...cloud.playlists.values()].filter(
        (row) => matches(row) && !cloud.othersPlaylists.has(row.id),
      );
      for (const row of gone) {
        cloud.playlists.delete(row.id);
        cloud.tracks = cloud.tracks.filter((track) => track.playlist_id !== row.id);
      }
      return { data: gone, error: null };
    };
    let single: "one" | "maybe" | null = null;
    const answer = (): Result => {
      const result = run();
      if (!single || result.error) return result;
      const rows = result.data as unknown[];
      if (single === "maybe" && rows.length === 0) return { data: null, error: null };
      return rows.length === 1 ? { data: rows[0], error: null } : refused("not one row");
    };
    const builder = {
      select: () => builder,
      order: () => builder,
      range: (from: number, to: number) => {
        window = [from, to + 1];
        return builder;
      },
      single: () => {
        single = "one";
        return builder;
      },
      maybeSingle: () => {
        single = "maybe";
        return builder;
      },
      delete: () => {
        action = "delete";
        return builder;
      },
      eq: (column: string, value: unknown) => {
        filters.push([column, value]);
        return builder;
      },
      then: <T>(resolve: (result: Result) => T, reject?: (error: unknown) => T) =>
        Promise.resolve().then(answer).then(resolve, reject),
    };
    return builder;
  }

  const bucket = {
    async upload(path: string, file: File) {
      cloud.calls.push(`upload ${path}`);
      if (cloud.fail.upload?.(path)) return refused(`upload of ${path} refused`);
      cloud.objects.set(path, file);
      return { data: { path }, error: null };
    },
    async download(path: string) {
      cloud.calls.push(`download ${path}`);
      const file = cloud.objects.get(path);
      return file ? { data: file, error: null } : refused(`no object at ${path}`);
    },
    async remove(paths: string[]) {
      cloud.calls.push(`remove ${paths.join(",")}`);
      if (cloud.fail.remove) return refused("remove refused");
      for (const path of paths) cloud.objects.delete(path);
      return { data: [], error: null };
    },
  };

  cloud.client = {
    auth: {
      async getSession() {
        if (cloud.fail.session) return { data: { session: null }, error: null };
        return {
          data: { session: { access_token: FAKE_TOKEN, user: { id: FAKE_USER_ID } } },
          error: null,
        };
      },
    },
    storage: { from: () => bucket },
    from: query,
    async rpc(name: string, args: FakeCloud["rpcArgs"][number]) {
      cloud.calls.push(`rpc ${name}`);
      if (cloud.fail.rpc) return refused("save refused");
      cloud.rpcArgs.push(args);
      const { playlist, tracks } = args;
      const stored = cloud.playlists.get(playlist.id)?.version;
      // The cloud's rule: a save names the version it replaces.
      if (stored !== undefined && playlist.version !== stored)
        return { data: null, error: { message: "changed on another device", code: "PT409" } };
      const { version: _seen, ...row } = playlist;
      cloud.playlists.set(playlist.id, { ...row, version: (stored ?? 0) + 1 });
      cloud.tracks = [
        ...cloud.tracks.filter((track) => track.playlist_id !== playlist.id),
        ...tracks.map((track) => ({ ...track, playlist_id: playlist.id })),
      ];
      return { data: playlist.id, error: null };
    },
  } as unknown as BackendClient;
  return cloud;
}
