// The stand-in backend the account tests run against: the service's HTTP shapes on a real
// PostgreSQL with the backend's migrations, so what one coach may reach is decided by the same
// access rules as on the hosted service.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import {
  BEAM_ID,
  COACH,
  COACH_ID,
  coachPath,
  FLOOR_ID,
  OTHER_COACH,
  OTHER_COACH_ID,
  OTHER_LIST_ID,
} from "./backend/fixtures";
import { STAND_IN_KEY, startStandIn, type StandIn } from "./backend/server";
import { toneWav } from "./backend/tones";
import { testClient } from "../pages/testing/test-client";

let backend: StandIn;
beforeAll(async () => {
  backend = await startStandIn({ port: 0 });
});
afterAll(() => backend.close());

async function signedIn(who: { email: string; password: string }) {
  const client = testClient(backend.url, STAND_IN_KEY);
  const { error } = await client.auth.signInWithPassword(who);
  expect(error).toBeNull();
  return client;
}

const wav = (seconds: number) =>
  new Blob([new Uint8Array(toneWav(seconds))], { type: "audio/wav" });

describe("tables", () => {
  it("lists only the coach's own playlists, newest first, with their track summaries", async () => {
    const coach = await signedIn(COACH);
    const { data, error } = await coach
      .from("playlists")
      .select("*, tracks(id, title, duration)")
      .order("created_at", { ascending: false });
    expect(error).toBeNull();
    expect(data!.map((row) => [row.name, row.user_id, row.tracks.length])).toEqual([
      ["Floor Routines", COACH_ID, 4],
      ["Beam Warm-up", COACH_ID, 1],
    ]);
    const other = await signedIn(OTHER_COACH);
    const { data: theirs } = await other.from("tracks").select("title");
    expect(theirs).toEqual([{ title: "Vault Run" }]);
  });

  it.each([
    ["a playlist of another coach", OTHER_LIST_ID, 406],
    ["an id that is no UUID", "no-such-id", 400],
  ])("answers a single-row read of %s with an error", async (_case, id, status) => {
    const coach = await signedIn(COACH);
    const {
      data,
      error,
      status: answered,
    } = await coach.from("playlists").select("*").eq("id", id).single();
    expect([data, answered, typeof error?.message]).toEqual([null, status, "string"]);
  });

  it("refuses the anonymous key", async () => {
    const anon = testClient(backend.url, STAND_IN_KEY);
    const { error, status } = await anon.from("playlists").select("*");
    expect([status, error?.code]).toEqual([401, "42501"]);
  });

  it("saves, replaces and deletes a playlist as one piece", async () => {
    const coach = await signedIn(COACH);
    const id = crypto.randomUUID();
    const track = (title: string, duration: number) => {
      const trackId = crypto.randomUUID();
      return { id: trackId, title, duration, storage_path: `${COACH_ID}/${id}/${trackId}` };
    };
    const first = [track("Vault", 60), track("Bars", 75)];
    const save = (name: string, tracks: object[], version: number | null = null) =>
      coach.rpc("save_playlist", {
        playlist: { id, name, version, track_order: tracks.map((t) => (t as { id: string }).id) },
        tracks,
      });
    expect(await save("Finals", first)).toMatchObject({ data: id, error: null });

    const bad = await save(
      "Finals again",
      [track("New", 10), { ...track("Bad", 5), title: "" }],
      1,
    );
    expect([bad.status, bad.error?.code]).toEqual([400, "22023"]);
    // A save that has not seen version 1 is refused as the function says, with 409.
    const stale = await save("Finals, old device", [track("Old", 10)]);
    expect([stale.status, stale.error?.code]).toEqual([409, "PT409"]);
    const replaced = await save("Finals, new music", [track("New", 10)], 1);
    expect(replaced.error).toBeNull();
    const { data: rows } = await coach.from("tracks").select("title").eq("playlist_id", id);
    expect(rows).toEqual([{ title: "New" }]);

    const other = await signedIn(OTHER_COACH);
    const taken = await other.rpc("save_playlist", { playlist: { id, name: "Mine" }, tracks: [] });
    expect([taken.status, taken.error?.code]).toEqual([409, "23505"]);

    const { data: deleted } = await coach.from("playlists").delete().eq("id", id).select("name");
    expect(deleted).toEqual([{ name: "Finals, new music" }]);
    const { data: left } = await coach.from("tracks").select("id").eq("playlist_id", id);
    expect(left).toEqual([]);
  });

  it("owns a new row by the coach, and refuses a row claiming another coach", async () => {
    const coach = await signedIn(COACH);
    const { data: added } = await coach
      .from("playlists")
      .insert([{ id: crypto.randomUUID(), name: "Bars" }])
      .select("name, user_id");
    expect(added).toEqual([{ name: "Bars", user_id: COACH_ID }]);
    const { error, status } = await coach
      .from("playlists")
      .insert({ id: crypto.randomUUID(), name: "Planted", user_id: OTHER_COACH_ID });
    expect([status, error?.code]).toEqual([403, "42501"]);
  });
  it.each([
    ["an order with a statement", "select=*&order=created_at;drop table public.tracks", 400],
    ["a column list that closes itself", "select=name),(select 1", 400],
    ["a filter on no column", "select=*&id;drop=eq.1", 400],
    ["an embedded list with a query", "select=tracks(id,(select 1))", 400],
    ["a value with a statement", "select=*&name=eq.x'); drop table public.tracks;--", 200],
  ])("reads %s only as data", async (_case, search, status) => {
    const coach = await signedIn(COACH);
    const token = (await coach.auth.getSession()).data.session!.access_token;
    const answer = await fetch(`${backend.url}/rest/v1/playlists?${search}`, {
      headers: { apikey: STAND_IN_KEY, authorization: `Bearer ${token}` },
    });
    expect(answer.status).toBe(status);
    const { data } = await coach.from("tracks").select("id");
    expect(data).toHaveLength(5);
  });
});

describe("storage", () => {
  it("uploads into the coach's folder, downloads and removes it", async () => {
    const coach = await signedIn(COACH);
    const bucket = coach.storage.from("audio-tracks");
    const path = coachPath(`${FLOOR_ID}/${crypto.randomUUID()}`);
    expect((await bucket.upload(path, wav(1))).error).toBeNull();
    const again = await bucket.upload(path, wav(1));
    expect((again.error as { status?: number } | null)?.status).toBe(409);
    const { data } = await bucket.download(path);
    expect([data?.type, data?.size]).toEqual(["audio/wav", toneWav(1).length]);
    const { data: removed } = await bucket.remove([path]);
    expect(removed?.map((object) => object.name)).toEqual([path]);
    expect((await bucket.download(path)).data).toBeNull();
  });

  it.each([
    ["another coach's folder", `${OTHER_COACH_ID}/${OTHER_LIST_ID}/planted`, "audio/wav", 403],
    ["no folder at all", "loose.wav", "audio/wav", 403],
    ["a type the player never imports", coachPath(`${BEAM_ID}/page`), "text/html", 415],
  ])("refuses an upload into %s", async (_case, path, type, status) => {
    const coach = await signedIn(COACH);
    const { error } = await coach.storage
      .from("audio-tracks")
      .upload(path, new Blob([new Uint8Array(toneWav(1))], { type }));
    expect((error as { status?: number } | null)?.status).toBe(status);
  });

  it("keeps another coach's audio out of reach", async () => {
    const coach = await signedIn(COACH);
    const bucket = coach.storage.from("audio-tracks");
    const theirs = `${OTHER_COACH_ID}/vault/run.wav`;
    expect((await bucket.download(theirs)).data).toBeNull();
    expect((await bucket.remove([theirs])).data).toEqual([]);
    const other = await signedIn(OTHER_COACH);
    expect((await other.storage.from("audio-tracks").download(theirs)).data?.size).toBe(
      toneWav(2).length,
    );
  });
});

describe("resumable uploads", () => {
  const endpoint = () => `${backend.url}/storage/v1/upload/resumable`;
  const metadata = (fields: Record<string, string>) =>
    Object.entries(fields)
      .map(([key, value]) => `${key} ${Buffer.from(value).toString("base64")}`)
      .join(",");

  async function create(token: string, objectName: string, size: number) {
    return fetch(endpoint(), {
      method: "POST",
      headers: {
        authorization: `Bearer ${token}`,
        "tus-resumable": "1.0.0",
        "upload-length": String(size),
        "upload-metadata": metadata({
          bucketName: "audio-tracks",
          objectName,
          contentType: "audio/wav",
        }),
      },
    });
  }

  const patch = (location: string, token: string, offset: number, bytes: Uint8Array) =>
    fetch(location, {
      method: "PATCH",
      headers: {
        authorization: `Bearer ${token}`,
        "tus-resumable": "1.0.0",
        "upload-offset": String(offset),
        "content-type": "application/offset+octet-stream",
      },
      body: new Uint8Array(bytes),
    });

  it("survives a dropped connection and records the object once complete", async () => {
    const coach = await signedIn(COACH);
    const token = (await coach.auth.getSession()).data.session!.access_token;
    const path = coachPath(`${FLOOR_ID}/${crypto.randomUUID()}`);
    const audio = toneWav(30);
    const created = await create(token, path, audio.length);
    expect(created.status).toBe(201);
    const location = new URL(created.headers.get("location")!, backend.url).toString();

    backend.dropNextResumableUpload();
    await expect(patch(location, token, 0, audio)).rejects.toThrow();
    const head = await fetch(location, {
      method: "HEAD",
      headers: { authorization: `Bearer ${token}`, "tus-resumable": "1.0.0" },
    });
    const offset = Number(head.headers.get("upload-offset"));
    expect(offset).toBeLessThan(audio.length);
    expect((await coach.storage.from("audio-tracks").download(path)).data).toBeNull();

    const rest = await patch(location, token, offset, audio.subarray(offset));
    expect(rest.status).toBe(204);
    const { data } = await coach.storage.from("audio-tracks").download(path);
    expect(Buffer.from(await data!.arrayBuffer()).equals(audio)).toBe(true);
  });

  it("refuses to start an upload into another coach's folder", async () => {
    const coach = await signedIn(COACH);
    const token = (await coach.auth.getSession()).data.session!.access_token;
    const created = await create(token, `${OTHER_COACH_ID}/x/y`, 100);
    expect(created.status).toBe(403);
  });
});

it("returns at most 1,000 rows a read, and the rest page by page", async () => {
  const ids: string[] = [];
  for (let n = 0; n < 1005; n++) ids.push(crypto.randomUUID());
  await backend.query(
    `insert into public.playlists (id, user_id, name)
     select id, $2, 'Paged ' || ord from unnest($1::uuid[]) with ordinality as t(id, ord)`,
    [ids, OTHER_COACH_ID],
  );
  try {
    const other = await signedIn(OTHER_COACH);
    const first = await other.from("playlists").select("id").order("id");
    expect(first.data).toHaveLength(1000);
    const rest = await other.from("playlists").select("id").order("id").range(1000, 1999);
    // The other coach's own fixture playlist is one more.
    expect(rest.data).toHaveLength(6);
    const asked = await other.from("playlists").select("id").limit(5000);
    expect(asked.data).toHaveLength(1000);
  } finally {
    await backend.query("delete from public.playlists where id = any($1::uuid[])", [ids]);
  }
});
