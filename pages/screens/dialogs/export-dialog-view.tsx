// The export dialog: the format, the start beep, the files' names as they will be, "Export" (which
// asks for the folder), a progress bar while a playlist is written, and how it ended.
import { Download } from "lucide-preact";
import { useMemo } from "preact/hooks";
import { shellBridge } from "../../desktop/shell-bridge";
import { windowExportPort } from "../../playback/export-run";
import { usePlayer, useScreens } from "../app/app-context";
import { outcomeLines, PREVIEW_NAMES, progressLine } from "./export-dialog";
import "./export-dialog.css";

const FORMATS = [
  ["mp3", "MP3"],
  ["wav", "WAV"],
] as const;

export function ExportDialog() {
  const { settings, analyser } = usePlayer();
  const { exports } = useScreens();
  const { canStart, close, setFormat, setStartBeep } = exports;
  const port = useMemo(() => windowExportPort(window, shellBridge(window)), []);
  const dialog = exports.dialog.value;
  if (!dialog) return null;
  const names = exports.fileNames.value;
  const writing = dialog.phase === "writing";
  const settled = dialog.phase === "done" || dialog.phase === "failed";
  const locked = writing || dialog.phase === "choosing";
  const start = () => {
    const { levelLoudness, levelTargetLufs } = settings.settings.value;
    void exports.start({
      port,
      levelling: { targetLufs: levelTargetLufs, enabled: levelLoudness },
      analysisOf: (track) => analyser.analysisOf(track),
      measured: (tracks) => analyser.measured(tracks),
    });
  };
  return (
    <div class="dialog-backdrop" data-dialog="export">
      <div
        class="dialog export-dialog"
        role="dialog"
        aria-modal="true"
        aria-label="Export for a Meet"
      >
        <div class="dialog-icon">
          <Download size={22} class="tone-pink" />
        </div>
        <h2 class="dialog-heading">Export for a Meet</h2>
        <p class="dialog-text export-name ellipsis">
          {dialog.scope === "playlist"
            ? `${dialog.name} · ${dialog.routines.length} routines`
            : dialog.name}
        </p>
        <div class="export-formats" role="radiogroup" aria-label="Format">
          {FORMATS.map(([format, label]) => (
            <button
              key={format}
              type="button"
              role="radio"
              aria-checked={dialog.format === format}
              class={`export-format ${dialog.format === format ? "is-chosen" : ""}`}
              data-export-format={format}
              disabled={locked}
              onClick={() => setFormat(format)}
            >
              {label}
            </button>
          ))}
        </div>
        <label class="export-beep">
          <input
            type="checkbox"
            data-export-beep
            checked={dialog.startBeep}
            disabled={locked}
            onChange={(event) => setStartBeep(event.currentTarget.checked)}
          />
          Start beep before the music
        </label>
        <div class="export-names" data-export-names>
          <p class="export-label">{names.length === 1 ? "File name" : "File names"}</p>
          <ul>
            {names.slice(0, PREVIEW_NAMES).map((name) => (
              <li key={name} class="ellipsis" data-export-file-name title={name}>
                {name}
              </li>
            ))}
          </ul>
          {names.length > PREVIEW_NAMES && (
            <p class="export-more">{`and ${names.length - PREVIEW_NAMES} more`}</p>
          )}
          <p class="export-hint">Gymnast, number, level and club come from each routine's sheet.</p>
        </div>
        {writing && (
          <div class="export-progress" data-export-progress>
            <div
              class="export-bar"
              role="progressbar"
              aria-valuemin={0}
              aria-valuemax={100}
              aria-valuenow={Math.floor(dialog.progress * 100)}
            >
              <span style={{ width: `${dialog.progress * 100}%` }} />
            </div>
            <p class="export-writing ellipsis">{progressLine(dialog)}</p>
          </div>
        )}
        {settled && (
          <div
            class={`export-outcome ${dialog.phase === "failed" ? "is-failed" : ""}`}
            role={dialog.phase === "failed" ? "alert" : "status"}
            data-export-outcome={dialog.phase}
          >
            {outcomeLines(dialog).map((line) => (
              <p key={line}>{line}</p>
            ))}
          </div>
        )}
        <div class="dialog-buttons">
          <button
            type="button"
            class="dialog-button dismiss"
            data-export-close
            disabled={writing}
            onClick={close}
          >
            {settled ? "Close" : "Cancel"}
          </button>
          <button
            type="button"
            class="dialog-button confirm"
            data-export-start
            disabled={!canStart.value}
            onClick={start}
          >
            {dialog.phase === "failed" ? "Try Again" : "Export…"}
          </button>
        </div>
      </div>
    </div>
  );
}
