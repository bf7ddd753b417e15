import { notSaved } from "../../library/persistence";

// Quiet and out of the way: the coach keeps working; it goes with the next good write.
export function NotSavedNotice() {
  if (!notSaved.value) return null;
  return (
    <div class="not-saved-notice" role="status">
      Changes not saved on this device
    </div>
  );
}
