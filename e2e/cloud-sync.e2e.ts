// A coach's playlist goes up to the cloud from its card and comes back down on another computer
// with its audio and its routine settings; another coach can neither see nor delete it; a failed
// upload leaves nothing behind; a large file survives a dropped connection. Through the test
// build against the stand-in backend, whose database is read to see what the cloud holds.
import { execFileSync } from "node:child_process";
import { readFileSync, statSync } from "node:fs";
import { basename, join } from "node:path";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { COACH, COACH_ID, OTHER_COACH } from "./backend/fixtures";
import { BACKEND_BINARY, fill, openPath, waitForPath } from "./backend/page-actions";
import { STAND_IN_KEY, startStandIn, type StandIn } from "./backend/server";
import { click, clickButton, sendToSession, textOf, textsOf, waitForText } from "./fixtures/page";
import { openSheet, typeIntoField } from "./fixtures/routine-sheet";
import { auditStore } from "./fixtures/store";
import { handOf } from "./fixtures/pointer";
import { resizeInner } from "./fixtures/window";
import { run, windowBeneath } from "./desktop";
import { inPage, newTempDir, startPlayer, type PlayerSession } from "./harness";
import { testClient } from "../pages/testing/test-client";
import { holdStandInPort } from "./backend/port-hold";

holdStandInPort();

type Browser = WebdriverIO.Browser;
type Coach = { email: string; password: string };

let backend: StandIn;
let sessions: PlayerSession[] = [];
const tones = newTempDir("rivo-cloud-tones-");

beforeAll(async () => {
  backend = await startStandIn();
});
afterAll(() => backend.close());
afterEach(async () => {
  for (const session of sessions) await session.stop();
  sessions = [];
});

/** A sox sine tone on disk, as a coach's music file would be picked. */
function tone(name: string, seconds: number, frequency: number, rate = 8000, channels = 1) {
  const path = join(tones, name);
  execFileSync("sox", [
    "-n",
    "-r",
    String(rate),
    "-c",
    String(channels),
    "-b",
    "16",
    path,
    "synth",
    String(seconds),
    "sine",
    String(frequency),
    "gain",
    "-10",
  ]);
  return path;
}

/** A player signed in as the coach, at the given inner size (wide from 1024 px). */
async function signedInPlayer(coach: Coach, width: number, height: number) {
  const session = await startPlayer({ binary: BACKEND_BINARY });
  sessions.push(session);
  const { browser } = session;
  await resizeInner(browser, width, height);
  await openPath(browser, "/login");
  await fill(browser, coach);
  await click(browser, "button[type=submit]");
  await waitForPath(browser, "/");
  await browser.waitUntil(() => browser.execute(() => "rivoAccount" in window), {
    timeout: 15000,
    interval: 50,
    timeoutMsg: "the test hooks never loaded",
  });
  await openPlaylists(browser);
  return session;
}

/** The player started again on its data folder: the coach is still signed in. */
async function restartedPlayer(dataDir: string): Promise<PlayerSession> {
  const session = await startPlayer({ binary: BACKEND_BINARY, dataDir });
  sessions.push(session);
  await resizeInner(session.browser, 800, 600);
  await openPlaylists(session.browser);
  return session;
}

async function openPlaylists(browser: Browser): Promise<void> {
  const tab = (await browser.execute(() => innerWidth >= 1024))
    ? '[data-nav="playlists"]'
    : '[data-tab="playlists"]';
  await browser.waitUntil(() => browser.execute((s) => !!document.querySelector(s), tab), {
    timeout: 15000,
    interval: 50,
    timeoutMsg: "the player's navigation never came",
  });
  await click(browser, tab);
}

const cardIds = (browser: Browser) =>
  browser.execute(() =>
    [...document.querySelectorAll<HTMLElement>("[data-playlist-card]")].map(
      (card) => card.dataset.playlistCard ?? "",
    ),
  );

/** Picks files from the disk as a new playlist on the Playlists screen; returns its id. */
async function pickPlaylist(browser: Browser, paths: string[]): Promise<string> {
  const before = await cardIds(browser);
  await (await browser.$('[data-picker="playlists"]')).addValue(paths.join("\n"));
  let added: string[] = [];
  await browser.waitUntil(
    async () => (added = (await cardIds(browser)).filter((id) => !before.includes(id))).length > 0,
    { timeout: 60000, interval: 100, timeoutMsg: "the picked playlist never came" },
  );
  return added[0]!;
}

interface SavedTrack {
  id: string;
  fileName: string;
  size: number;
  routine: { startSeconds?: number; endSeconds?: number };
}

async function savedPlaylist(browser: Browser, id: string) {
  const state = await inPage<{ saved: { id: string; name: string; tracks: SavedTrack[] }[] }>(
    browser,
    "return window.rivoAccount.state();",
  );
  return state.saved.find((playlist) => playlist.id === id);
}

/** Sends the playlist to the session in place of the queue, and opens one routine's sheet there. */
async function queueAndOpenSheet(browser: Browser, playlistId: string, title: string) {
  await sendToSession(browser, `[data-playlist-card="${playlistId}"]`);
  await click(browser, '[data-nav="player"]');
  await browser.waitUntil(async () => (await textsOf(browser, "[data-queue-row]")).length === 3, {
    timeout: 15000,
    timeoutMsg: "the queue never filled",
  });
  await openSheet(browser, title);
}

const cloudNotices = (browser: Browser) => textsOf(browser, "[data-cloud-notice]");

async function waitForNotice(browser: Browser, starting: string): Promise<string> {
  let notices: string[] = [];
  await browser.waitUntil(
    async () => (notices = await cloudNotices(browser)).some((n) => n.startsWith(starting)),
    { timeout: 30000, interval: 100, timeoutMsg: `no notice "${starting}…"; had ${notices}` },
  );
  return notices.find((n) => n.startsWith(starting))!;
}

/** Keeps every text the card's upload status shows, from inside the page where none is missed. */
function watchUploadStatus(browser: Browser, id: string) {
  return browser.execute((playlistId: string) => {
    const seen: string[] = [];
    const read = () => {
      const text = document.querySelector(
        `[data-cloud-upload-status="${playlistId}"]`,
      )?.textContent;
      if (text && text !== seen[seen.length - 1]) seen.push(text);
    };
    new MutationObserver(read).observe(document.body, {
      subtree: true,
      childList: true,
      characterData: true,
    });
    (window as unknown as { __uploadStatus: string[] }).__uploadStatus = seen;
  }, id);
}

const seenUploadStatus = (browser: Browser) =>
  browser.execute(() => (window as unknown as { __uploadStatus: string[] }).__uploadStatus);

async function waitForSynced(browser: Browser, id: string, text = "Synced"): Promise<void> {
  await waitForText(
    browser,
    `[data-playlist-card="${id}"] .cloud-synced`,
    (t) => t === text,
    60000,
  );
}

/** What the cloud holds of a playlist: its row, its track rows and its stored objects. */
async function cloudCopy(id: string) {
  const playlists = await backend.query<{ name: string; user_id: string; track_order: string[] }>(
    "select name, user_id, track_order from public.playlists where id = $1",
    [id],
  );
  const tracks = await backend.query<{
    id: string;
    title: string;
    duration: number;
    storage_path: string;
    start_seconds: number | null;
    end_seconds: number | null;
  }>(
    `select id, title, duration, storage_path, start_seconds, end_seconds
     from public.tracks where playlist_id = $1 order by title`,
    [id],
  );
  const objects = await backend.query<{ name: string; owner: string; size: string }>(
    `select name, owner::text, metadata ->> 'size' as size from storage.objects
     where bucket_id = 'audio-tracks' and name like $1 order by name`,
    [`%/${id}/%`],
  );
  return { playlist: playlists[0] ?? null, tracks, objects };
}

describe("a playlist in the cloud, from one coach's upload to their delete", () => {
  const files = () => [
    tone("Floor.wav", 20, 440),
    tone("Beam.wav", 12, 550),
    tone("Vault.wav", 8, 660),
  ];
  let firstUpload: { id: string; dataDir: string; fileNames: string[] } | null = null;
  /** The later steps start from the first one's upload; without it they stop at once. */
  const upload = () => {
    if (!firstUpload) throw new Error("the upload this step starts from did not happen");
    return firstUpload;
  };

  it("uploads from the card with its audio and a trimmed routine, into the coach's folder", async () => {
    const paths = files();
    const session = await signedInPlayer(COACH, 1280, 800);
    const { browser } = session;
    const id = await pickPlaylist(browser, paths);

    // The trim is typed in the routine sheet of the queue row and reaches the saved playlist.
    await queueAndOpenSheet(browser, id, "Floor");
    await typeIntoField(session, "startSeconds", "2");
    await typeIntoField(session, "endSeconds", "15");
    await click(browser, "[data-routine-save]");
    await browser.waitUntil(
      async () => (await savedPlaylist(browser, id))?.tracks.some((t) => t.routine.endSeconds),
      { timeout: 10000, timeoutMsg: "the trim never reached the saved playlist" },
    );
    const local = (await savedPlaylist(browser, id))!;

    await openPlaylists(browser);
    await watchUploadStatus(browser, id);
    await click(browser, `button[data-cloud-upload="${id}"]`);
    await waitForSynced(browser, id);
    expect(await seenUploadStatus(browser)).toEqual([
      "Uploading 1 of 3",
      "Uploading 2 of 3",
      "Uploading 3 of 3",
      "Saving to cloud…",
    ]);
    expect(await textsOf(browser, `[data-cloud-upload-status="${id}"]`)).toEqual([]);
    expect(await cloudNotices(browser)).toEqual([]);

    const cloud = await cloudCopy(id);
    expect(cloud.playlist).toEqual({
      name: local.name,
      user_id: COACH_ID,
      track_order: local.tracks.map((t) => t.id),
    });
    const folder = `${COACH_ID}/${id}`;
    expect(cloud.tracks.map((t) => [t.title, t.duration, t.start_seconds, t.end_seconds])).toEqual([
      ["Beam", 12, null, null],
      ["Floor", 20, 2, 15],
      ["Vault", 8, null, null],
    ]);
    for (const track of cloud.tracks) expect(track.storage_path).toBe(`${folder}/${track.id}`);
    const sizes = new Map(paths.map((p) => [basename(p), statSync(p).size]));
    expect(cloud.objects).toEqual(
      local.tracks
        .map((t) => ({
          name: `${folder}/${t.id}`,
          owner: COACH_ID,
          size: String(sizes.get(t.fileName)),
        }))
        .sort((a, b) => a.name.localeCompare(b.name)),
    );
    firstUpload = { id, dataDir: session.dataDir, fileNames: local.tracks.map((t) => t.fileName) };
  });

  it("is out of another coach's sight and reach", async () => {
    const uploaded = upload();
    const { browser } = await signedInPlayer(OTHER_COACH, 800, 600);
    await waitForText(browser, ".playlists-section .cloud-count", (t) => t === "1 cloud");
    expect(await textsOf(browser, ".cloud-card-name")).toEqual(["Vault Finals"]);

    const outcome = await inPage<{ ok: boolean; reason?: string }>(
      browser,
      `return await window.rivoAccount.deleteCloud(${JSON.stringify(uploaded.id)});`,
    );
    expect(outcome.ok).toBe(false);
    expect(await waitForNotice(browser, "Could not delete")).toBe(
      `Could not delete "the playlist" from the cloud: ${outcome.reason}.`,
    );
    const cloud = await cloudCopy(uploaded.id);
    expect([!!cloud.playlist, cloud.tracks.length, cloud.objects.length]).toEqual([true, 3, 3]);
  });

  it("comes down on another computer with its audio and the trim", async () => {
    const uploaded = upload();
    const { browser } = await signedInPlayer(COACH, 1280, 800);
    const card = `[data-cloud-id="${uploaded.id}"]`;
    await browser.waitUntil(() => browser.execute((s) => !!document.querySelector(s), card), {
      timeout: 15000,
      timeoutMsg: "the cloud card never came",
    });
    await click(browser, `${card} .cloud-download`);
    await waitForSynced(browser, uploaded.id);

    // The playlist's record is written first, its audio after it.
    let stored = await auditStore(browser);
    await browser.waitUntil(
      async () => (stored = await auditStore(browser)).playlists[0]?.whole === 3,
      {
        timeout: 15000,
        interval: 200,
        timeoutMsg: "the audio was never stored",
      },
    );
    const arrived = (await savedPlaylist(browser, uploaded.id))!;
    const sizes = uploaded.fileNames.map((name) => statSync(join(tones, name)).size);
    expect(stored.playlists).toEqual([
      expect.objectContaining({
        claimed: 3,
        whole: 3,
        bytes: sizes.reduce((a, b) => a + b, 0),
      }),
    ]);
    expect(arrived.tracks.map((t) => t.size)).toEqual(sizes);
    expect(arrived.tracks.map((t) => t.routine)).toContainEqual({
      startSeconds: 2,
      endSeconds: 15,
    });

    // The routine plays trimmed: its sheet in the session shows the uploaded trim.
    await queueAndOpenSheet(browser, uploaded.id, "Floor");
    expect(await textOf(browser, '[data-text="routine-trim"]')).toBe("0:02.0 – 0:15.0");
  });

  it("is deleted from the cloud, rows and audio, from the card's delete after a restart", async () => {
    const uploaded = upload();
    const { browser } = await restartedPlayer(uploaded.dataDir);
    await waitForSynced(browser, uploaded.id, "Synced to cloud");
    await click(browser, `[data-playlist-card="${uploaded.id}"] .card-trash`);
    await click(browser, "input[data-delete-cloud-copy]");
    await clickButton(browser, "Yes, Delete");

    let cloud = await cloudCopy(uploaded.id);
    await browser.waitUntil(
      async () => (cloud = await cloudCopy(uploaded.id)).objects.length === 0,
      { timeout: 15000, interval: 100, timeoutMsg: "the cloud copy's audio stayed" },
    );
    expect(cloud).toEqual({ playlist: null, tracks: [], objects: [] });
    expect(await cardIds(browser)).not.toContain(uploaded.id);
    expect(await cloudNotices(browser)).toEqual([]);
    // The other playlists of the coach stay.
    await waitForText(browser, ".playlists-section .cloud-count", (t) => t === "2 cloud");
  });
});

it("leaves nothing in the cloud when the second file is refused, and says so", async () => {
  const { browser } = await signedInPlayer(COACH, 800, 600);
  const id = await pickPlaylist(browser, [
    tone("One.wav", 3, 440),
    tone("Two.wav", 3, 550),
    tone("Three.wav", 3, 660),
  ]);
  const name = await textOf(browser, `[data-playlist-card="${id}"] .card-name`);
  backend.refuseObjectUpload(2);
  await click(browser, `button[data-cloud-upload="${id}"]`);

  const notice = await waitForNotice(browser, "Could not upload");
  expect(notice).toBe(
    `Could not upload "${name}": The storage is not available. The cloud was left as it was.`,
  );
  await browser.waitUntil(
    () => browser.execute((s) => !document.querySelector(s), `[data-cloud-upload-status="${id}"]`),
    { timeout: 10000, timeoutMsg: "the upload never ended" },
  );
  expect(await cloudCopy(id)).toEqual({ playlist: null, tracks: [], objects: [] });
  expect(await textsOf(browser, `[data-playlist-card="${id}"] .cloud-synced`)).toEqual([]);
});

it("uploads a 20 MB file through the resumable route across a dropped connection", async () => {
  // Two minutes of CD-quality stereo: about 21 MB, four resumable pieces.
  const path = tone("Long Floor.wav", 120, 440, 44100, 2);
  const { browser } = await signedInPlayer(COACH, 800, 600);
  const id = await pickPlaylist(browser, [path]);
  const resumable = () =>
    backend.requests.filter((r) => r.path.startsWith("/storage/v1/upload/resumable"));
  const before = resumable().length;
  backend.dropNextResumableUpload();
  await click(browser, `button[data-cloud-upload="${id}"]`);
  await waitForSynced(browser, id, "Synced to cloud");

  const asked = resumable()
    .slice(before)
    .map((r) => r.method);
  // The cut piece was asked where it stopped (HEAD) and sent again.
  expect(asked).toContain("HEAD");
  const { tracks, objects } = await cloudCopy(id);
  const audio = readFileSync(path);
  expect(objects).toEqual([
    { name: tracks[0]!.storage_path, owner: COACH_ID, size: String(audio.length) },
  ]);
  const client = testClient(backend.url, STAND_IN_KEY);
  expect((await client.auth.signInWithPassword(COACH)).error).toBeNull();
  const { data } = await client.storage.from("audio-tracks").download(tracks[0]!.storage_path);
  expect(Buffer.from(await data!.arrayBuffer()).equals(audio)).toBe(true);
  expect(await cloudNotices(browser)).toEqual([]);
});

it("uploads a duplicated playlist beside its original, the same tracks in both", async () => {
  const { browser } = await signedInPlayer(COACH, 1280, 800);
  const id = await pickPlaylist(browser, [tone("Rings.wav", 3, 440), tone("Pommel.wav", 3, 550)]);
  await click(browser, `button[data-cloud-upload="${id}"]`);
  await waitForSynced(browser, id);

  const before = await cardIds(browser);
  await click(browser, `[data-playlist-card="${id}"] [data-playlist-edit]`);
  await clickButton(browser, "Duplicate", `[data-playlist-editor="${id}"]`);
  let copyId = "";
  await browser.waitUntil(
    async () => (copyId = (await cardIds(browser)).find((c) => !before.includes(c)) ?? "") !== "",
    { timeout: 15000, timeoutMsg: "the copy never came" },
  );
  await click(browser, `button[data-cloud-upload="${copyId}"]`);
  await waitForSynced(browser, copyId);
  expect(await cloudNotices(browser)).toEqual([]);

  const original = await cloudCopy(id);
  const copy = await cloudCopy(copyId);
  expect(copy.tracks.map((t) => t.id)).toEqual(original.tracks.map((t) => t.id));
  expect(copy.tracks.map((t) => t.storage_path)).toEqual(
    copy.tracks.map((t) => `${COACH_ID}/${copyId}/${t.id}`),
  );
  expect([original.objects.length, copy.objects.length]).toEqual([2, 2]);
  expect(copy.playlist?.name).toMatch(/ copy$/);
});

/** Presses a button as the coach does from the keyboard: it takes the focus, then Return. */
async function pressButton(session: PlayerSession, selector: string): Promise<void> {
  const { browser } = session;
  // A dialog gives its safe button the focus once it shows; the press waits for that first.
  await browser.waitUntil(
    () =>
      browser.execute((s: string) => {
        const button = document.querySelector<HTMLButtonElement>(s);
        const dialog = button?.closest("[data-dialog]");
        return !!button && (!dialog || dialog.contains(document.activeElement));
      }, selector),
    { timeout: 15000, interval: 50, timeoutMsg: `no button to press at ${selector}` },
  );
  await browser.execute(
    (s: string) => document.querySelector<HTMLButtonElement>(s)?.focus(),
    selector,
  );
  const window = await windowBeneath(session.driverPid);
  await run("xdotool", ["windowfocus", window]);
  await run("xdotool", ["key", "--clearmodifiers", "Return"]);
}

async function waitFor(browser: Browser, selector: string, what: string): Promise<void> {
  await browser.waitUntil(() => browser.execute((s) => !!document.querySelector(s), selector), {
    timeout: 30000,
    interval: 100,
    timeoutMsg: `${what} never came`,
  });
}

it("two devices of one coach: the older one is told what changed and keeps both", async () => {
  const one = await signedInPlayer(COACH, 1280, 800);
  const id = await pickPlaylist(one.browser, [tone("Xray.wav", 3, 440), tone("Yoke.wav", 3, 550)]);
  await click(one.browser, `button[data-cloud-upload="${id}"]`);
  await waitForSynced(one.browser, id);

  // The second device takes it down, adds a track and uploads over the copy it has.
  const two = await signedInPlayer(COACH, 1280, 800);
  await waitFor(two.browser, `[data-cloud-id="${id}"]`, "the cloud card");
  await click(two.browser, `[data-cloud-id="${id}"] .cloud-download`);
  await waitForSynced(two.browser, id);
  await click(two.browser, `[data-playlist-card="${id}"] [data-playlist-edit]`);
  await (await two.browser.$(`[data-picker="playlist-${id}"]`)).addValue(tone("Zulu.wav", 3, 660));
  await two.browser.waitUntil(
    async () => (await savedPlaylist(two.browser, id))?.tracks.length === 3,
    {
      timeout: 30000,
      timeoutMsg: "the added track never came",
    },
  );
  await click(two.browser, `button[data-cloud-upload="${id}"]`);
  await pressButton(two, '[data-dialog="replace-cloud-playlist"] .dialog-button.confirm');
  await waitForCloudTracks(id, 3);
  await waitForSynced(two.browser, id);

  // The first device has not seen that: after Sync its card says so.
  await clickButton(one.browser, "Sync");
  await waitForText(
    one.browser,
    `[data-playlist-card="${id}"] .cloud-newer`,
    (t) => t === "newer in the cloud",
  );
  // Its upload is refused by the cloud and the coach is asked, with what differs.
  await click(one.browser, `button[data-cloud-upload="${id}"]`);
  await pressButton(one, '[data-dialog="replace-cloud-playlist"] .dialog-button.confirm');
  await waitFor(one.browser, '[data-dialog="cloud-conflict"]', "the choice");
  expect(await textsOf(one.browser, "[data-cloud-differences] li")).toEqual([
    'Only in the cloud: "Zulu".',
  ]);
  expect(await textsOf(one.browser, '[data-dialog="cloud-conflict"] button')).toEqual([
    "Cancel",
    "Keep both",
    "Replace the cloud copy",
    "Take the cloud copy",
  ]);
  const before = await cardIds(one.browser);
  await pressButton(one, '[data-cloud-choice="keep-both"]');

  let copyId = "";
  await one.browser.waitUntil(
    async () =>
      (copyId = (await cardIds(one.browser)).find((c) => !before.includes(c)) ?? "") !== "",
    { timeout: 30000, timeoutMsg: "the copy never came" },
  );
  await waitForSynced(one.browser, copyId);
  await waitForSynced(one.browser, id);
  expect(await cloudNotices(one.browser)).toEqual([]);

  // Nothing lost: the cloud holds the second device's three tracks, audio included, and the
  // first device's two as a playlist of their own; the first device now has both.
  const cloud = await cloudCopy(id);
  expect(cloud.tracks.map((t) => t.title)).toEqual(["Xray", "Yoke", "Zulu"]);
  expect(cloud.objects).toHaveLength(3);
  const copy = await cloudCopy(copyId);
  expect(copy.tracks.map((t) => t.title)).toEqual(["Xray", "Yoke"]);
  expect(copy.objects).toHaveLength(2);
  expect((await savedPlaylist(one.browser, id))?.tracks.length).toBe(3);
  expect((await savedPlaylist(one.browser, copyId))?.tracks.length).toBe(2);
});

/** Polls the stand-in's database until the cloud holds `count` tracks of the playlist. */
async function waitForCloudTracks(id: string, count: number): Promise<void> {
  const deadline = Date.now() + 30000;
  while ((await cloudCopy(id)).tracks.length !== count) {
    if (Date.now() > deadline) throw new Error(`the cloud never held ${count} tracks`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

it("uploads a 20 MB file across the end of its sign-in token, each piece with a fresh one", async () => {
  const path = tone("Long Beam.wav", 120, 550, 44100, 2);
  // Tokens of 2 s and pieces of 1 s each: the upload outlasts the token it started with.
  backend.setTokenLifetime(2);
  backend.slowResumablePieces(1000);
  try {
    const { browser } = await signedInPlayer(COACH, 800, 600);
    const id = await pickPlaylist(browser, [path]);
    const from = backend.requests.length;
    await click(browser, `button[data-cloud-upload="${id}"]`);
    await waitForSynced(browser, id, "Synced to cloud");
    expect(await cloudNotices(browser)).toEqual([]);
    const pieces = backend.requests
      .slice(from)
      .filter((r) => r.path.startsWith("/storage/v1/upload/resumable") && r.method === "PATCH");
    expect(pieces.length).toBeGreaterThanOrEqual(3);
    const { tracks, objects } = await cloudCopy(id);
    expect(objects).toEqual([
      { name: tracks[0]!.storage_path, owner: COACH_ID, size: String(statSync(path).size) },
    ]);
  } finally {
    backend.setTokenLifetime(3600);
    backend.slowResumablePieces(0);
  }
});

it("carries a playlist's timer up and back down to another computer as the same timer", async () => {
  const session = await signedInPlayer(COACH, 1280, 800);
  const { browser } = session;
  const id = await pickPlaylist(browser, [tone("Bars.wav", 3, 440)]);
  const hand = await handOf(session);
  await hand.click(`[data-playlist-card="${id}"] [data-playlist-edit]`);
  await hand.click(`[data-playlist-add-timer="${id}"]`);
  await browser.waitUntil(
    () => browser.execute(() => !!document.querySelector('[data-dialog="add-timer"]')),
    { timeout: 5000, interval: 50, timeoutMsg: '"Add Timer" never opened' },
  );
  await hand.click('[data-timer-preset="fall"]');
  await browser.waitUntil(async () => (await savedPlaylist(browser, id))?.tracks.length === 2, {
    timeout: 10000,
    timeoutMsg: "the timer never joined the playlist",
  });
  await hand.click({ button: "Done", within: `[data-playlist-editor="${id}"]` });
  await hand.click(`button[data-cloud-upload="${id}"]`);
  await waitForSynced(browser, id);
  expect(await cloudNotices(browser)).toEqual([]);

  const cloud = await cloudCopy(id);
  expect(cloud.tracks.map((t) => [t.title, t.duration])).toEqual([
    ["Bars", 3],
    ["Fall Clock", 30],
  ]);
  const types = await backend.query<{ type: string }>(
    `select metadata ->> 'mimetype' as type from storage.objects
     where bucket_id = 'audio-tracks' and name like $1 order by metadata ->> 'mimetype'`,
    [`%/${id}/%`],
  );
  expect(types.map((t) => t.type)).toEqual(["application/x-rivo-timer", "audio/x-wav"]);

  // Another computer of the same coach.
  const other = await signedInPlayer(COACH, 1280, 800);
  const card = `[data-cloud-id="${id}"]`;
  await other.browser.waitUntil(
    () => other.browser.execute((s) => !!document.querySelector(s), card),
    { timeout: 15000, timeoutMsg: "the cloud card never came" },
  );
  const otherHand = await handOf(other);
  await otherHand.click(`${card} .cloud-download`);
  await waitForSynced(other.browser, id);
  const arrived = (await savedPlaylist(other.browser, id))!;
  expect(arrived.tracks.map((t) => t.routine)).toEqual([
    {},
    { timerSeconds: 30, timerCalls: [20, 10], timerClosing: true, timerPreset: "fall" },
  ]);
});
