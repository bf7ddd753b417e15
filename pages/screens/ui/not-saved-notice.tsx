import { dismissCloudNotices } from "../../account";
import { NOT_SAVED_TEXT, UNREAD_TEXT } from "../../library/storage-notices";
import { useLibrary } from "../app/app-context";
import { useAccount } from "../../account";

// Quiet and out of the way: the coach keeps working; it goes with the next good write.
export function NotSavedNotice() {
  const account = useAccount();
  const { notices, persistence } = useLibrary();
  const lines = notices.lines.value;
  const cloudLines = account.cloudNotices.value;
  const progress = notices.progressText.value;
  if (lines.length === 0 && cloudLines.length === 0 && !progress && !persistence.notSaved.value) {
    return null;
  }
  const dismissable =
    cloudLines.length > 0 ||
    lines.some((line) => !line.startsWith(NOT_SAVED_TEXT) && line !== UNREAD_TEXT);
  const dismissNotices = () => {
    notices.dismiss();
    dismissCloudNotices(account);
  };
  return (
    <div class="not-saved-notice" role="status">
      {lines.map((line) => (
        <div key={line} data-storage-notice>
          {line}
        </div>
      ))}
      {cloudLines.map((line) => (
        <div key={`cloud:${line}`} data-cloud-notice>
          {line}
        </div>
      ))}
      {progress && <div data-storage-progress>{progress}</div>}
      {dismissable && (
        <button type="button" class="not-saved-dismiss" onClick={dismissNotices}>
          Dismiss
        </button>
      )}
    </div>
  );
}
