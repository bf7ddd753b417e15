// The saved playlists' dialogs: "Create New Playlist" with its kept text, and the playlists
// awaiting "Replace Current Playlist?" and "Delete Playlist?". Framework-free; the dialog layer
// shows whichever is open.
import { computed, signal } from "@preact/signals-core";
import { isSynced } from "../../account/cloud-list";
import { deleteCloudPlaylist } from "../../account/cloud-playlists";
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
  deleteRequest.value = {
    id: playlist.id,
    name: playlist.name,
    trackCount: playlist.tracks.length,
  };
}

export function dismissDelete(): void {
  deleteRequest.value = null;
}

export function confirmDelete(playlists: Pick<SavedPlaylistOperations, "deletePlaylist">): void {
  const request = deleteRequest.value;
  if (request) {
    playlists.deletePlaylist(request.id);
    if (isSynced(request.id)) deleteCloudPlaylist(request.id);
  }
  deleteRequest.value = null;
}

export function resetPlaylistDialogs(): void {
  createDialogOpen.value = false;
  createDialogText.value = "";
  replaceRequest.value = null;
  deleteRequest.value = null;
}
