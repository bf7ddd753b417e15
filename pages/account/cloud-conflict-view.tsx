// The coach's choice when a playlist was changed on another device: what differs, then "Keep
// both", "Replace the cloud copy" or "Take the cloud copy". Escape or "Cancel" leaves both as
// they are.
import { CloudAlert } from "lucide-preact";
import { useEffect, useRef } from "preact/hooks";
import { useLibrary } from "../screens/app/app-context";
import { dismissCloudConflict, keepBoth, replaceCloudCopy, takeCloudCopy } from "./cloud-conflict";
import { uploadPlaylistToCloud } from "./cloud-upload";
import { useAccount } from "./account-context";

export function CloudConflictDialog() {
  const account = useAccount();
  const library = useLibrary();
  const cancel = useRef<HTMLButtonElement>(null);
  const request = account.cloudConflict.value;
  useEffect(() => cancel.current?.focus({ preventScroll: true }), [request?.id]);
  useEffect(() => {
    if (!request) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") dismissCloudConflict(account);
    };
    addEventListener("keydown", onKey);
    return () => removeEventListener("keydown", onKey);
  }, [request?.id]);
  if (!request) return null;
  const upload = (id: string) => uploadPlaylistToCloud(account, library.savedPlaylists, id);
  // Each choice reports its own failure as a cloud notice.
  return (
    <div class="dialog-backdrop confirmation-backdrop" data-dialog="cloud-conflict">
      <div
        class="dialog confirmation accent-cyan"
        role="alertdialog"
        aria-modal="true"
        aria-label="Changed on another device"
      >
        <div class="dialog-icon confirmation-icon">
          <CloudAlert size={28} class="tone-cyan" />
        </div>
        <h2 class="dialog-heading">Changed on another device</h2>
        <div class="dialog-text">
          {`"${request.name}" is newer in the cloud than on this device.`}
          <ul class="cloud-conflict-differences" data-cloud-differences>
            {request.differences.map((line) => (
              <li key={line}>{line}</li>
            ))}
          </ul>
        </div>
        <div class="dialog-buttons cloud-conflict-buttons">
          <button
            type="button"
            class="dialog-button dismiss"
            ref={cancel}
            onClick={() => dismissCloudConflict(account)}
          >
            Cancel
          </button>
          <button
            type="button"
            class="dialog-button dismiss"
            data-cloud-choice="keep-both"
            onClick={() => void keepBoth(account, library.playlists, upload)}
          >
            Keep both
          </button>
          <button
            type="button"
            class="dialog-button dismiss"
            data-cloud-choice="replace"
            onClick={() => void replaceCloudCopy(account, upload)}
          >
            Replace the cloud copy
          </button>
          <button
            type="button"
            class="dialog-button confirm confirm-cyan"
            data-cloud-choice="take"
            onClick={() => void takeCloudCopy(account, library.playlists)}
          >
            Take the cloud copy
          </button>
        </div>
      </div>
    </div>
  );
}
