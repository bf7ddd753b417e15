// "Add Timer": the presets as one press each, and the coach's own timer below them.
import { Timer } from "lucide-preact";
import { useLibrary, usePlayer, useScreens } from "../app/app-context";
import { TIMER_PRESETS, timerSummary } from "../../library/timer-fields";
import { QUEUE_TARGET, type TimerDestinations } from "./timer-dialog";

/**
 * The text fields are the page's own once shown: a field redrawn from its signal while keys still
 * arrive would lose the newest ones.
 */
export function TimerDialog() {
  const { queueOperations } = usePlayer();
  const library = useLibrary();
  const dialog = useScreens().timerDialog;
  if (!dialog.open.value) return null;
  const destinations: TimerDestinations = {
    appendToQueue: queueOperations.appendToQueue,
    appendTracksToPlaylist: library.playlists.appendTracksToPlaylist,
  };
  const problem = dialog.problem.value;
  return (
    <div class="dialog-backdrop" data-dialog="add-timer">
      <div class="dialog timer-dialog" role="dialog" aria-modal="true" aria-label="Add Timer">
        <h2 class="dialog-heading">
          <Timer size={20} /> Add Timer
        </h2>
        <label class="timer-field">
          <span>Add to</span>
          <select
            class="dialog-input"
            data-timer-target
            value={dialog.target.value}
            onChange={(event) => (dialog.target.value = event.currentTarget.value)}
          >
            <option value={QUEUE_TARGET}>Session queue</option>
            {library.savedPlaylists.value.map((playlist) => (
              <option key={playlist.id} value={playlist.id}>
                {`Playlist: ${playlist.name}`}
              </option>
            ))}
          </select>
        </label>
        <div class="timer-presets">
          {TIMER_PRESETS.map((preset) => (
            <button
              key={preset.id}
              type="button"
              class="timer-preset"
              data-timer-preset={preset.id}
              onClick={() => dialog.addPreset(destinations, preset.id)}
            >
              <span class="timer-preset-title">{preset.title}</span>
              <span class="timer-preset-line">{timerSummary(preset)}</span>
            </button>
          ))}
        </div>
        <p class="timer-own-heading">Your own timer</p>
        <div class="timer-own">
          <label class="timer-field">
            <span>Name</span>
            <input
              class="dialog-input"
              type="text"
              placeholder="Timer"
              data-timer-title
              defaultValue={dialog.title.peek()}
              onInput={(event) => (dialog.title.value = event.currentTarget.value)}
            />
          </label>
          <label class="timer-field">
            <span>Length (m:ss)</span>
            <input
              class={`dialog-input ${problem ? "is-invalid" : ""}`}
              type="text"
              data-timer-length
              defaultValue={dialog.lengthText.peek()}
              onInput={(event) => (dialog.lengthText.value = event.currentTarget.value)}
            />
          </label>
          <label class="timer-field">
            <span>Calls at seconds left</span>
            <input
              class="dialog-input"
              type="text"
              placeholder="20, 10"
              data-timer-calls
              defaultValue={dialog.callsText.peek()}
              onInput={(event) => (dialog.callsText.value = event.currentTarget.value)}
            />
          </label>
          <label class="timer-check">
            <input
              type="checkbox"
              data-timer-closing
              checked={dialog.closing.value}
              onChange={(event) => (dialog.closing.value = event.currentTarget.checked)}
            />
            Closing signal when the time is up
          </label>
        </div>
        {problem && (
          <p class="dialog-problem" role="alert" data-timer-problem>
            {problem}
          </p>
        )}
        <div class="dialog-buttons">
          <button type="button" class="dialog-button dismiss" onClick={dialog.dismiss}>
            Cancel
          </button>
          <button
            type="button"
            class="dialog-button confirm"
            data-timer-add
            aria-disabled={problem !== null}
            onClick={() => dialog.addCustom(destinations)}
          >
            Add Timer
          </button>
        </div>
      </div>
    </div>
  );
}
