// "Clear Playlist?" and "Remove Track?": clearing or shrinking the queue during a session.
import { TriangleAlert, X } from "lucide-preact";
import { usePlayer } from "../app/app-context";
import { Confirmation } from "../dialogs/confirmation";
import { clearRequest, confirmClear, dismissClear } from "./clear-request";
import { confirmRemoval, dismissRemoval, removalRequest, removalText } from "./remove-request";

export function ClearPlaylistDialog() {
  const { queueOperations } = usePlayer();
  if (clearRequest.value === null) return null;
  return (
    <Confirmation
      name="clear-playlist"
      icon={<TriangleAlert size={40} />}
      heading="Clear Playlist?"
      dismissLabel="Cancel"
      confirmLabel="Yes, Clear"
      accent="orange"
      onDismiss={dismissClear}
      onConfirm={() => void confirmClear(queueOperations)}
    >
      This will remove all tracks from your current session. The session will stop playing.
    </Confirmation>
  );
}

export function RemoveTrackDialog() {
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
