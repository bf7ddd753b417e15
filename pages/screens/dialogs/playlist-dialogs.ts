// The saved playlists' dialogs: "Create New Playlist" with its kept text, and the playlists
// awaiting "Replace Current Playlist?" and "Delete Playlist?". Framework-free; the dialog layer
// shows whichever is open.
import { computed, signal, type ReadonlySignal } from "@preact/signals-core";
import { deleteCloudPlaylist } from "../../account/cloud-delete";
import { isSynced } from "../../account/cloud-state";
import type { SavedPlaylistOperations } from "../../library/saved-playlists";
import type { Playlist, Track } from "../../library/track";
import type { EngineState } from "../../playback/engine-state";
import type { QueueOperations } from "../../playback/queue-operations";

export interface ReplaceRequest {
  name: string;
  tracks: readonly Track[];
}

export interface DeleteRequest {
  id: string;
  name: string;
  trackCount: number;
}

export const createDialogOpen = signal(false, { name: "createDialogOpen" });
export const createDialogText = signal("", { name: "createDialogText" });
export const canCreate = computed(() => createDialogText.value.trim().length > 0);
export const replaceRequest = signal<ReplaceRequest | null>(null, {
  name: "replaceRequest",
});
export const deleteRequest = signal<DeleteRequest | null>(null, {
  name: "deleteRequest",
});
/** "Also delete it from the cloud": off each time the dialog opens, so the cloud copy is kept
 * unless the coach asks. */
export const deleteCloudCopy = signal(false, { name: "deleteCloudCopy" });
/** The dialog offers the cloud copy only for a playlist the cloud holds. */
export const deleteOffersCloud = computed(() => {
  const request = deleteRequest.value;
  return request !== null && isSynced(request.id);
});

export function openCreateDialog(): void {
  createDialogOpen.value = true;
}

/** Closes the dialog; the typed text waits for the next opening. */
export function cancelCreateDialog(): void {
  createDialogOpen.value = false;
}

export function submitCreateDialog(
  playlists: Pick<SavedPlaylistOperations, "createPlaylist">,
): void {
  if (!playlists.createPlaylist(createDialogText.value)) return;
  createDialogText.value = "";
  createDialogOpen.value = false;
}

/** The list as it stands now: later changes of the playlist do not reach the dialog. */
export function askReplace(playlist: Playlist): void {
  replaceRequest.value = { name: playlist.name, tracks: playlist.tracks };
}

export function dismissReplace(): void {
  replaceRequest.value = null;
}

export function confirmReplace(
  operations: Pick<QueueOperations, "replaceQueueWithPlaylist">,
): void {
  const request = replaceRequest.value;
  replaceRequest.value = null;
  if (request) operations.replaceQueueWithPlaylist(request.name, request.tracks);
}

/**
 * "Send to Session": straight into an empty queue, where nothing would be replaced; otherwise
 * through "Replace Current Playlist?".
 */
export function sendOrAsk(
  playlist: Playlist,
  queue: ReadonlySignal<readonly Track[]>,
  operations: Pick<QueueOperations, "replaceQueueWithPlaylist">,
): void {
  if (queue.value.length === 0) operations.replaceQueueWithPlaylist(playlist.name, playlist.tracks);
  else askReplace(playlist);
}

/** "Load": at once when nothing runs, through "Replace Current Playlist?" otherwise. */
export function loadOrAsk(
  playlist: Playlist,
  state: Pick<EngineState, "isPlaying" | "sessionActive">,
  operations: Pick<QueueOperations, "loadPlaylist">,
): void {
  if (playlist.tracks.length === 0) return;
  if (state.isPlaying.value || state.sessionActive.value) askReplace(playlist);
  else operations.loadPlaylist(playlist.name, playlist.tracks);
}

export function askDelete(playlist: Playlist): void {
  deleteCloudCopy.value = false;
  deleteRequest.value = {
    id: playlist.id,
    name: playlist.name,
    trackCount: playlist.tracks.length,
  };
}

export function dismissDelete(): void {
  deleteRequest.value = null;
}

export function confirmDelete(
  playlists: Pick<SavedPlaylistOperations, "deletePlaylist">,
  deleteFromCloud: (id: string, name: string) => unknown = deleteCloudPlaylist,
): void {
  const request = deleteRequest.value;
  if (request) {
    const fromCloud = deleteOffersCloud.value && deleteCloudCopy.value;
    playlists.deletePlaylist(request.id);
    if (fromCloud) void deleteFromCloud(request.id, request.name);
  }
  deleteRequest.value = null;
  deleteCloudCopy.value = false;
}

export function resetPlaylistDialogs(): void {
  createDialogOpen.value = false;
  createDialogText.value = "";
  replaceRequest.value = null;
  deleteRequest.value = null;
  deleteCloudCopy.value = false;
}
