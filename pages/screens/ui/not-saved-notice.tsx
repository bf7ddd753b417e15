import { notSaved } from "../../library/persistence";
import {
  dismissStorageNotices,
  NOT_SAVED_TEXT,
  storageNotices,
  storageProgressText,
} from "../../library/storage-notices";

// Quiet and out of the way: the coach keeps working; it goes with the next good write.
export function NotSavedNotice() {
  const lines = storageNotices.value;
  const progress = storageProgressText.value;
  if (lines.length === 0 && !progress && !notSaved.value) return null;
  const dismissable = lines.some((line) => !line.startsWith(NOT_SAVED_TEXT));
  return (
    <div class="not-saved-notice" role="status">
      {lines.map((line) => (
        <div key={line} data-storage-notice>
          {line}
        </div>
      ))}
      {progress && <div data-storage-progress>{progress}</div>}
      {dismissable && (
        <button type="button" class="not-saved-dismiss" onClick={dismissStorageNotices}>
          Dismiss
        </button>
      )}
    </div>
  );
}
