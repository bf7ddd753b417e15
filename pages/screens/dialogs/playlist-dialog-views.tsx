// The saved playlists' dialogs. Names are user text and always rendered as text.
import { CloudUpload, ListMusic, Trash2 } from "lucide-preact";
import { confirmCloudReplace, dismissCloudReplace, uploadPlaylistToCloud } from "../../account";
import { useEffect, useRef } from "preact/hooks";
import { deletePlaylistWithUndo } from "../../library/undoable-edits";
import { useLibrary, usePlayer, useScreens } from "../app/app-context";
import { Confirmation } from "./confirmation";
import { useAccount } from "../../account";

export function CreatePlaylistDialog() {
  const screens = useScreens();
  const { canCreate, cancelCreateDialog, createDialogOpen, createDialogText, submitCreateDialog } =
    screens.playlistDialogs;
  const { playlists } = useLibrary();
  const field = useRef<HTMLInputElement>(null);
  const open = createDialogOpen.value;
  useEffect(() => {
    if (open) field.current?.focus();
  }, [open]);
  if (!open) return null;
  return (
    <div class="dialog-backdrop" data-dialog="create-playlist">
      <div class="dialog" role="dialog" aria-modal="true" aria-label="Create New Playlist">
        <h2 class="dialog-heading">Create New Playlist</h2>
        <input
          ref={field}
          class="dialog-input"
          type="text"
          placeholder="Enter playlist name..."
          value={createDialogText.value}
          onInput={(event) => {
            createDialogText.value = event.currentTarget.value;
          }}
          onKeyDown={(event) => {
            if (event.key === "Enter") submitCreateDialog(playlists);
          }}
        />
        <div class="dialog-buttons">
          <button type="button" class="dialog-button dismiss" onClick={cancelCreateDialog}>
            Cancel
          </button>
          <button
            type="button"
            class="dialog-button confirm"
            disabled={!canCreate.value}
            onClick={() => submitCreateDialog(playlists)}
          >
            Create Playlist
          </button>
        </div>
      </div>
    </div>
  );
}

export function ReplacePlaylistDialog() {
  const screens = useScreens();
  const { confirmReplace, dismissReplace, replaceRequest } = screens.playlistDialogs;
  const { queueOperations } = usePlayer();
  const request = replaceRequest.value;
  if (!request) return null;
  return (
    <Confirmation
      name="replace-playlist"
      accent="gradient"
      icon={<ListMusic size={28} class="tone-pink" />}
      heading="Replace Current Playlist?"
      dismissLabel="Cancel"
      confirmLabel="Yes, Replace"
      onDismiss={dismissReplace}
      onConfirm={() => confirmReplace(queueOperations)}
    >
      {`Loading "${request.name}" will replace your current session playlist.`}
    </Confirmation>
  );
}

export function DeletePlaylistDialog() {
  const screens = useScreens();
  const { confirmDelete, deleteCloudCopy, deleteOffersCloud, deleteRequest, dismissDelete } =
    screens.playlistDialogs;
  const library = useLibrary();
  const request = deleteRequest.value;
  if (!request) return null;
  return (
    <Confirmation
      name="delete-playlist"
      icon={<Trash2 size={28} class="danger-icon" />}
      heading="Delete Playlist?"
      dismissLabel="Cancel"
      confirmLabel="Yes, Delete"
      accent="danger"
      note={request.trackCount === 1 ? "1 track" : `${request.trackCount} tracks`}
      onDismiss={dismissDelete}
      onConfirm={() =>
        confirmDelete({ deletePlaylist: (id) => deletePlaylistWithUndo(library, id) })
      }
      choice={
        deleteOffersCloud.value && (
          <label class="cloud-delete-copy">
            <input
              type="checkbox"
              data-delete-cloud-copy
              checked={deleteCloudCopy.value}
              onChange={(event) => {
                deleteCloudCopy.value = event.currentTarget.checked;
              }}
            />
            Also delete it from the cloud
          </label>
        )
      }
    >
      {`Delete "${request.name}"? This will remove the playlist and all its tracks permanently.`}
    </Confirmation>
  );
}

/** Uploading a playlist the cloud already holds replaces that copy; the coach says so first. */
export function ReplaceCloudPlaylistDialog() {
  const account = useAccount();
  const { savedPlaylists } = useLibrary();
  const request = account.uploadReplaceRequest.value;
  if (!request) return null;
  return (
    <Confirmation
      name="replace-cloud-playlist"
      accent="cyan"
      icon={<CloudUpload size={28} class="tone-cyan" />}
      heading="Replace Cloud Playlist?"
      dismissLabel="Cancel"
      confirmLabel="Yes, Replace"
      onDismiss={() => dismissCloudReplace(account)}
      onConfirm={() =>
        confirmCloudReplace(account, (id) => uploadPlaylistToCloud(account, savedPlaylists, id))
      }
    >
      {`Uploading "${request.name}" will replace the copy of it in the cloud.`}
    </Confirmation>
  );
}
