// Putting a local playlist into the cloud: its audio first, one file after another, then the
// playlist and its tracks in one call, so the cloud never lists a track without its audio. Ids are
// the local ones, so uploading again replaces the cloud copy instead of adding a second.
import { isTimer, TIMER_FILE_TYPE } from "../library/timer-fields";
import type { ReadonlySignal } from "@preact/signals-core";
import { roundDuration, type Playlist } from "../library/track";
import type { AccountState } from "./account-state";
import type { BackendClient } from "./client";
import { refreshCloudPlaylists } from "./cloud-list";
import { cloudText, failureReason, showCloudNotice, type CloudOutcome } from "./cloud-notices";
import { cloudAudioPaths } from "./cloud-delete";
import { AUDIO_BUCKET } from "./cloud-playlists";
import { routineColumns, type CloudRoutineColumns } from "./cloud-routine";
import { DEFAULT_FILE_TYPE } from "./cloud-rows";
import type { ResumableUpload } from "./cloud-tus";
import { buildConfig } from "./config";
import { raiseCloudConflict } from "./cloud-conflict";
import { knownVersion, rememberVersion } from "./cloud-versions";

/** Above this the service wants the resumable upload; below it one request is enough. */
export const SINGLE_REQUEST_LIMIT_BYTES = 6 * 1024 * 1024;

export function needsResumableUpload(bytes: number): boolean {
  return bytes > SINGLE_REQUEST_LIMIT_BYTES;
}

export interface CloudObject {
  path: string;
  file: File;
  contentType: string;
}

export interface SavedTrackRow extends CloudRoutineColumns {
  id: string;
  title: string;
  duration: number;
  storage_path: string;
}

export interface UploadPlan {
  objects: CloudObject[];
  playlist: { id: string; name: string; track_order: string[]; version?: number | null };
  tracks: SavedTrackRow[];
}

/** The files and rows of one playlist; a track listed twice is one file and one row. */
export function uploadPlan(playlist: Playlist, userId: string): UploadPlan {
  const objects: CloudObject[] = [];
  const tracks: SavedTrackRow[] = [];
  const seen = new Set<string>();
  for (const track of playlist.tracks) {
    if (seen.has(track.id)) continue;
    seen.add(track.id);
    const path = `${userId}/${playlist.id}/${track.id}`;
    // A timer's file is its settings, whatever type a store that kept it gave it back.
    const contentType = isTimer(track) ? TIMER_FILE_TYPE : track.file.type || DEFAULT_FILE_TYPE;
    objects.push({ path, file: track.file, contentType });
    tracks.push({
      id: track.id,
      title: track.title,
      duration: roundDuration(track.durationSeconds),
      storage_path: path,
      ...routineColumns(track),
    });
  }
  return {
    objects,
    playlist: {
      id: playlist.id,
      name: playlist.name,
      track_order: playlist.tracks.map((track) => track.id),
    },
    tracks,
  };
}

export interface UploadProgress {
  /** Files already in the cloud. */
  done: number;
  total: number;
  /** The files are up; the playlist itself is being saved. */
  saving: boolean;
}

/** "Uploading 2 of 5" while the second file goes up; "Saving to cloud…" once all are up. */
export function uploadProgressText(progress: UploadProgress): string {
  if (progress.saving || progress.total === 0) return "Saving to cloud…";
  return `Uploading ${Math.min(progress.done + 1, progress.total)} of ${progress.total}`;
}

function setProgress(
  { uploadProgress }: Pick<AccountState, "uploadProgress">,
  id: string,
  progress: UploadProgress | null,
): void {
  const next = new Map(uploadProgress.value);
  if (progress) next.set(id, progress);
  else next.delete(id);
  uploadProgress.value = next;
}

export interface UploadDeps {
  /** The saved playlists an upload is looked up in. */
  playlists(): readonly Playlist[];
  client(): BackendClient | null;
  backendUrl(): string | null;
  resumable: ResumableUpload;
  refresh(): Promise<void>;
  /** The cloud holds a version this device has not seen: the coach is asked what stays. */
  conflict?(playlist: Playlist): Promise<boolean>;
}

/** The cloud refused an upload that would overwrite a version this device has not seen. */
export const NEWER_IN_CLOUD_REASON = "it was changed on another device";

class NewerInCloud extends Error {
  constructor() {
    super(NEWER_IN_CLOUD_REASON);
  }
}

/** What the table API answers for a save over a newer version (the function's own status). */
const isVersionRefusal = (error: { code?: string }) => error.code === "PT409";

/** The cloud copy's version, or null when the cloud does not hold the playlist. */
async function cloudVersionOf(client: BackendClient, playlistId: string): Promise<number | null> {
  const { data, error } = await client
    .from("playlists")
    .select("id, version")
    .eq("id", playlistId)
    .maybeSingle();
  if (error) throw error;
  const row = data as { version?: unknown } | null;
  return row && typeof row.version === "number" ? row.version : null;
}

// Loaded on the first large file only.
const buildResumable: ResumableUpload = (target) =>
  import("./cloud-tus").then(({ resumableUpload }) => resumableUpload(target));

const defaultDeps = (account: AccountState): Omit<UploadDeps, "playlists"> => ({
  client: account.client,
  backendUrl: () => buildConfig.url,
  resumable: buildResumable,
  refresh: () => refreshCloudPlaylists(account),
});

async function signedInSession(client: BackendClient) {
  const { data, error } = await client.auth.getSession();
  if (error) throw error;
  if (!data.session) throw new Error("you are not logged in");
  return data.session;
}

async function removeObjects(client: BackendClient, paths: readonly string[]): Promise<void> {
  if (paths.length === 0) return;
  try {
    const { error } = await client.storage.from(AUDIO_BUCKET).remove([...paths]);
    if (error) throw error;
  } catch (error) {
    // Files nobody lists cost room in the cloud but hide nothing from the coach.
    console.error("Could not remove cloud audio:", error);
  }
}

/** Makes the upload operation; tests hand in their own client and resumable uploader. */
export function createCloudUploader(
  account: AccountState,
  deps: UploadDeps,
): (playlistId: string) => Promise<CloudOutcome> {
  const running = new Map<string, Promise<CloudOutcome>>();

  async function putObject(client: BackendClient, object: CloudObject): Promise<void> {
    if (needsResumableUpload(object.file.size)) {
      const backendUrl = deps.backendUrl();
      if (!backendUrl) throw new Error("no cloud address is set up");
      // The client renews a token near its end when asked for the session.
      const accessToken = async () => (await signedInSession(client)).access_token;
      await deps.resumable({ backendUrl, accessToken, bucket: AUDIO_BUCKET, ...object });
      return;
    }
    const { error } = await client.storage
      .from(AUDIO_BUCKET)
      .upload(object.path, object.file, { upsert: true, contentType: object.contentType });
    if (error) throw error;
  }

  async function run(playlist: Playlist): Promise<CloudOutcome> {
    const attempted: string[] = [];
    let kept = new Set<string>();
    const client = deps.client();
    try {
      if (!client) throw new Error("no cloud account is set up");
      const session = await signedInSession(client);
      const plan = uploadPlan(playlist, session.user.id);
      const total = plan.objects.length;
      setProgress(account, playlist.id, { done: 0, total, saving: false });
      const seen = knownVersion(account, session.user.id, playlist.id);
      // Asked before any file goes up; the save itself is what the cloud refuses.
      const cloudVersion = await cloudVersionOf(client, playlist.id);
      if (cloudVersion !== null && cloudVersion !== seen) throw new NewerInCloud();
      // The paths the cloud copy holds now: a failed upload must not take these away.
      kept = new Set(await cloudAudioPaths(client, playlist.id));
      for (const [done, object] of plan.objects.entries()) {
        setProgress(account, playlist.id, { done, total, saving: false });
        attempted.push(object.path);
        await putObject(client, object);
      }
      setProgress(account, playlist.id, { done: total, total, saving: true });
      const { error } = await client.rpc("save_playlist", {
        playlist: { ...plan.playlist, version: cloudVersion === null ? null : seen },
        tracks: plan.tracks,
      });
      if (error) throw isVersionRefusal(error) ? new NewerInCloud() : error;
      rememberVersion(
        account,
        session.user.id,
        playlist.id,
        cloudVersion === null ? 1 : cloudVersion + 1,
      );
      // Tracks taken out of the playlist since the last upload leave their audio behind.
      const current = new Set(attempted);
      await removeObjects(
        client,
        [...kept].filter((path) => !current.has(path)),
      );
      await deps.refresh();
      return { ok: true };
    } catch (error) {
      if (!(error instanceof NewerInCloud)) console.error("Upload failed:", error);
      if (client)
        await removeObjects(
          client,
          attempted.filter((path) => !kept.has(path)),
        );
      const reason = failureReason(error);
      // A refusal over a newer version is the coach's choice to make, not a failure to report.
      const asked =
        error instanceof NewerInCloud &&
        (await (deps.conflict ?? ((local: Playlist) => raiseCloudConflict(account, local)))(
          playlist,
        ));
      if (!asked) showCloudNotice(account, cloudText.uploadFailed(playlist.name, reason));
      return { ok: false, reason };
    } finally {
      setProgress(account, playlist.id, null);
    }
  }

  return (playlistId) => {
    const already = running.get(playlistId);
    if (already) return already;
    const playlist = deps.playlists().find((candidate) => candidate.id === playlistId);
    if (!playlist) return Promise.resolve({ ok: false, reason: "the playlist is not here" });
    const job = run(playlist).finally(() => running.delete(playlistId));
    running.set(playlistId, job);
    return job;
  };
}

// One uploader for each page's saved playlists, so a second press joins the upload under way.
const uploaders = new WeakMap<object, (playlistId: string) => Promise<CloudOutcome>>();

/** "Upload to cloud" once confirmed: files first, then the playlist in one call. */
export function uploadPlaylistToCloud(
  account: AccountState,
  saved: ReadonlySignal<readonly Playlist[]>,
  playlistId: string,
): Promise<CloudOutcome> {
  let upload = uploaders.get(saved);
  if (!upload) {
    upload = createCloudUploader(account, {
      ...defaultDeps(account),
      playlists: () => saved.value,
    });
    uploaders.set(saved, upload);
  }
  return upload(playlistId);
}
