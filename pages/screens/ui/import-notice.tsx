import { useLibrary } from "../app/app-context";

// Beside the screens, never over them: the coach keeps working while a long import runs, and
// reads what was left out when it suits.
export function ImportNotice() {
  const { report } = useLibrary();
  const progress = report.progressText.value;
  const skipped = report.skippedText.value;
  if (!progress && !skipped) return null;
  return (
    <div class="import-notice">
      {progress && (
        <div class="import-progress" role="status" data-import-progress>
          {progress}
        </div>
      )}
      {skipped && (
        <div class="import-report" role="alert" data-import-report>
          <span class="import-report-text" data-import-report-text>
            {skipped}
          </span>
          <button
            type="button"
            class="import-report-ok"
            data-escape-dismiss
            onClick={report.dismiss}
          >
            OK
          </button>
        </div>
      )}
    </div>
  );
}
