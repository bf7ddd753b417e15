// "Clear Playlist?" and "Remove Track?": clearing or shrinking the queue during a session.
import { Trash2, TriangleAlert, X } from "lucide-preact";
import { useLibrary, usePlayer, useScreens } from "../app/app-context";
import { Confirmation } from "../dialogs/confirmation";
import { removalText } from "./remove-request";

export function ClearPlaylistDialog() {
  const screens = useScreens();
  const { clearRequest, confirmClear, dismissClear } = screens.clears;
  const { queueOperations, engine } = usePlayer();
  const { savedPlaylists } = useLibrary();
  const request = clearRequest.value;
  if (request === null) return null;
  const count = savedPlaylists.value.length;
  const running = engine.state.isPlaying.value || engine.state.sessionActive.value;
  if (request === "all" && !running) {
    return (
      <Confirmation
        name="clear-playlist"
        icon={<Trash2 size={40} />}
        heading={count === 1 ? "Delete the 1 playlist?" : `Delete all ${count} playlists?`}
        dismissLabel="Cancel"
        confirmLabel="Yes, Delete"
        accent="danger"
        onDismiss={dismissClear}
        // Clearing reports a store that refuses it; the queue on screen is empty either way.
        onConfirm={() => void confirmClear(queueOperations)}
      >
        Every saved playlist and its audio will be removed from this device.
      </Confirmation>
    );
  }
  return (
    <Confirmation
      name="clear-playlist"
      icon={<TriangleAlert size={40} />}
      heading="Clear Playlist?"
      note={request === "all" ? `Your ${count} saved playlists are deleted too.` : undefined}
      dismissLabel="Cancel"
      confirmLabel="Yes, Clear"
      accent="orange"
      onDismiss={dismissClear}
      // Clearing reports a store that refuses it; the queue on screen is empty either way.
      onConfirm={() => void confirmClear(queueOperations)}
    >
      This will remove all tracks from your current session. The session will stop playing.
    </Confirmation>
  );
}

export function RemoveTrackDialog() {
  const screens = useScreens();
  const { confirmRemoval, dismissRemoval, removalRequest } = screens.removals;
  const { queueOperations } = usePlayer();
  const track = removalRequest.value;
  if (!track) return null;
  return (
    <Confirmation
      name="remove-track"
      icon={<X size={40} />}
      heading="Remove Track?"
      dismissLabel="Cancel"
      confirmLabel="Yes, Remove"
      accent="orange"
      onDismiss={dismissRemoval}
      onConfirm={() => confirmRemoval(queueOperations)}
    >
      {removalText(track)}
      <span class="confirmation-note">This may affect the currently playing session.</span>
    </Confirmation>
  );
}
