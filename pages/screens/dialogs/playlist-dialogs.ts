// The saved playlists' dialogs: "Create New Playlist" with its kept text, and the playlists
// awaiting "Replace Current Playlist?" and "Delete Playlist?". Framework-free; the dialog layer
// shows whichever is open.
import { computed, signal, type ReadonlySignal, type Signal } from "@preact/signals-core";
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

export interface PlaylistDialogs {
  createDialogOpen: ReadonlySignal<boolean>;
  /** The typed name, kept for the next opening. */
  createDialogText: Signal<string>;
  canCreate: ReadonlySignal<boolean>;
  replaceRequest: ReadonlySignal<ReplaceRequest | null>;
  deleteRequest: ReadonlySignal<DeleteRequest | null>;
  /** "Also delete it from the cloud": off each time the dialog opens, so the cloud copy is kept
   * unless the coach asks. */
  deleteCloudCopy: Signal<boolean>;
  /** The dialog offers the cloud copy only for a playlist the cloud holds. */
  deleteOffersCloud: ReadonlySignal<boolean>;
  openCreateDialog(): void;
  /** Closes the dialog; the typed text waits for the next opening. */
  cancelCreateDialog(): void;
  submitCreateDialog(playlists: Pick<SavedPlaylistOperations, "createPlaylist">): void;
  /** The list as it stands now: later changes of the playlist do not reach the dialog. */
  askReplace(playlist: Playlist): void;
  dismissReplace(): void;
  confirmReplace(operations: Pick<QueueOperations, "replaceQueueWithPlaylist">): void;
  /**
   * "Send to Session": straight into an empty queue, where nothing would be replaced; otherwise
   * through "Replace Current Playlist?".
   */
  sendOrAsk(
    playlist: Playlist,
    queue: ReadonlySignal<readonly Track[]>,
    operations: Pick<QueueOperations, "replaceQueueWithPlaylist">,
  ): void;
  /** "Load": at once when nothing runs, through "Replace Current Playlist?" otherwise. */
  loadOrAsk(
    playlist: Playlist,
    state: Pick<EngineState, "isPlaying" | "sessionActive">,
    operations: Pick<QueueOperations, "loadPlaylist">,
  ): void;
  askDelete(playlist: Playlist): void;
  dismissDelete(): void;
  confirmDelete(
    playlists: Pick<SavedPlaylistOperations, "deletePlaylist">,
    deleteFromCloud?: (id: string, name: string) => unknown,
  ): void;
}

export interface PlaylistDialogCloud {
  /** The cloud holds a playlist of this id. */
  isSynced(playlistId: string): boolean;
  /** "Also delete it from the cloud". */
  deleteFromCloud(playlistId: string, name: string): unknown;
}

/** Without an account the cloud holds nothing and nothing is deleted from it. */
const NO_CLOUD: PlaylistDialogCloud = { isSynced: () => false, deleteFromCloud: () => {} };

export function createPlaylistDialogs(cloud: PlaylistDialogCloud = NO_CLOUD): PlaylistDialogs {
  const { isSynced } = cloud;
  const createDialogOpen = signal(false, { name: "createDialogOpen" });
  const createDialogText = signal("", { name: "createDialogText" });
  const canCreate = computed(() => createDialogText.value.trim().length > 0);
  const replaceRequest = signal<ReplaceRequest | null>(null, { name: "replaceRequest" });
  const deleteRequest = signal<DeleteRequest | null>(null, { name: "deleteRequest" });
  const deleteCloudCopy = signal(false, { name: "deleteCloudCopy" });
  const deleteOffersCloud = computed(() => {
    const request = deleteRequest.value;
    return request !== null && isSynced(request.id);
  });
  const askReplace = (playlist: Playlist) => {
    replaceRequest.value = { name: playlist.name, tracks: playlist.tracks };
  };
  return {
    createDialogOpen,
    createDialogText,
    canCreate,
    replaceRequest,
    deleteRequest,
    deleteCloudCopy,
    deleteOffersCloud,
    openCreateDialog() {
      createDialogOpen.value = true;
    },
    cancelCreateDialog() {
      createDialogOpen.value = false;
    },
    submitCreateDialog(playlists) {
      if (!playlists.createPlaylist(createDialogText.value)) return;
      createDialogText.value = "";
      createDialogOpen.value = false;
    },
    askReplace,
    dismissReplace() {
      replaceRequest.value = null;
    },
    confirmReplace(operations) {
      const request = replaceRequest.value;
      replaceRequest.value = null;
      if (request) operations.replaceQueueWithPlaylist(request.name, request.tracks);
    },
    sendOrAsk(playlist, queue, operations) {
      if (queue.value.length === 0)
        operations.replaceQueueWithPlaylist(playlist.name, playlist.tracks);
      else askReplace(playlist);
    },
    loadOrAsk(playlist, state, operations) {
      if (playlist.tracks.length === 0) return;
      if (state.isPlaying.value || state.sessionActive.value) askReplace(playlist);
      else operations.loadPlaylist(playlist.name, playlist.tracks);
    },
    askDelete(playlist) {
      deleteCloudCopy.value = false;
      deleteRequest.value = {
        id: playlist.id,
        name: playlist.name,
        trackCount: playlist.tracks.length,
      };
    },
    dismissDelete() {
      deleteRequest.value = null;
    },
    confirmDelete(playlists, deleteFromCloud = cloud.deleteFromCloud) {
      const request = deleteRequest.value;
      if (request) {
        const fromCloud = deleteOffersCloud.value && deleteCloudCopy.value;
        playlists.deletePlaylist(request.id);
        if (fromCloud) void deleteFromCloud(request.id, request.name);
      }
      deleteRequest.value = null;
      deleteCloudCopy.value = false;
    },
  };
}
