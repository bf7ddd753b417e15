// The wide layout's queue column: the queue editor with reordering, hiding and clearing.
import { GripVertical, RotateCcw, Save, Timer, X } from "lucide-preact";
import { useLibrary, usePlayer, useScreens } from "../app/app-context";
import { storedListShelf } from "../playlists/playlists-shelf";
import { Panel } from "../ui/controls";
import { RoutineBadges, RoutineButton } from "../ui/routine-controls";
import { focusTarget, keyboardMove, queueKeyAction } from "./queue-keys";
import { queueRows, type QueueRow } from "./queue-rows";
import "./queue.css";

export const HIDE_TOOLTIP = "Hide from this session (does not delete from playlist)";

/** Focuses the row of `trackId` once the list has been drawn again (a moved row loses focus). */
function focusRowSoon(trackId: string): void {
  requestAnimationFrame(() =>
    document.querySelector<HTMLElement>(`[data-queue-row="${CSS.escape(trackId)}"]`)?.focus(),
  );
}

function QueueRowView({ row, rows }: { row: QueueRow; rows: readonly QueueRow[] }) {
  const screens = useScreens();
  const { queueDrag } = screens;
  const { controls, queueOperations } = usePlayer();
  const drag = queueDrag;
  const at = row.queuePosition;
  // Only this row's mark: a drag-over draws the rows it passes, not the whole queue.
  const mark = drag.markAt(at).value;
  const classes = [
    "queue-row",
    row.current ? "is-current" : "",
    row.played ? "is-played" : "",
    mark === "dragged" ? "is-dragged" : (mark ?? ""),
  ];
  return (
    <li
      class={classes.join(" ")}
      data-queue-row={row.track.id}
      draggable
      tabIndex={0}
      aria-label={`${row.position + 1}. ${row.track.title}${row.status ? `, ${row.status}` : ""}`}
      aria-current={row.current ? "true" : undefined}
      onKeyDown={(event) => {
        // Keys on the row's own buttons are theirs.
        if (event.target !== event.currentTarget) return;
        const action = queueKeyAction(event);
        if (action === null) return;
        event.preventDefault();
        if (action === "play") {
          controls.playRoutine(row.track, true);
        } else if (action === "moveUp" || action === "moveDown") {
          const move = keyboardMove(rows, row.position, action === "moveUp" ? "up" : "down");
          if (move) queueOperations.moveTrack(move.from, move.row, move.side);
          focusRowSoon(row.track.id);
        } else {
          const target = focusTarget(rows.length, row.position, action);
          if (target !== null) focusRowSoon(rows[target]!.track.id);
        }
      }}
      onDragStart={(event) => {
        drag.start(at);
        if (event.dataTransfer) {
          event.dataTransfer.effectAllowed = "move";
          event.dataTransfer.setData("text/plain", String(at));
        }
      }}
      onDragOver={(event) => {
        event.preventDefault();
        if (event.dataTransfer) event.dataTransfer.dropEffect = "move";
        const box = event.currentTarget.getBoundingClientRect();
        drag.over(at, box.height > 0 ? (event.clientY - box.top) / box.height : 1);
      }}
      onDragLeave={(event) => {
        // Moving onto the row's own children is not leaving it.
        const to = event.relatedTarget as Node | null;
        if (to && event.currentTarget.contains(to)) return;
        drag.leave(at);
      }}
      onDrop={(event) => {
        event.preventDefault();
        drag.drop(at, queueOperations.moveTrack);
        drag.end();
      }}
      onDragEnd={drag.end}
      // The engine reports a refused play itself.
      onClick={() => controls.playRoutine(row.track, true)}
    >
      <span class="queue-handle" aria-hidden="true">
        <GripVertical size={18} />
      </span>
      <span class="queue-number" style={{ color: row.numberColour }}>
        {row.position + 1}
      </span>
      <span class="queue-titles">
        <span class="queue-title ellipsis">{row.track.title}</span>
        <span class="queue-status-line">
          <span class="queue-status" data-text="queue-status">
            {row.status}
          </span>
          <RoutineBadges track={row.track} />
        </span>
      </span>
      <span class="queue-duration-box" style={{ color: row.numberColour }}>
        <span class="queue-duration-caption">Duration</span>
        <span class="queue-duration-value">{row.length}</span>
      </span>
      <RoutineButton track={row.track} />
      <button
        type="button"
        class="queue-hide"
        title={HIDE_TOOLTIP}
        aria-label={HIDE_TOOLTIP}
        draggable={false}
        onClick={(event) => {
          event.stopPropagation();
          queueOperations.hideTrack(row.track.id);
        }}
      >
        <X size={18} />
      </button>
    </li>
  );
}

export function QueueColumn() {
  const screens = useScreens();
  const { askSaveQueue } = screens.nameDialog;
  const { clearOrAsk } = screens.clears;
  const { engine, queueOperations, queueStore, settings } = usePlayer();
  const { persistence } = useLibrary();
  const { currentIndex, currentTrack, hiddenTrackIds, queue } = queueStore;
  const s = engine.state;
  const rows = queueRows({
    queue: queue.value,
    hidden: hiddenTrackIds.value,
    current: currentTrack.value,
    currentIndex: currentIndex.value,
    played: s.playedTrackIds.value,
    isPlaying: s.isPlaying.value,
    countdownActive: s.countdownActive.value,
    countdownRemaining: s.countdownRemaining.value,
    countdownShown: settings.settings.value.showCountdown,
    currentRound: s.currentRound.value,
    rounds: s.rounds.value,
  });
  const shelf = storedListShelf(rows.length, {
    read: persistence.queueLoaded.value,
    known: persistence.storedQueueKnown.value,
  });
  const hiddenCount = hiddenTrackIds.value.size;
  return (
    <Panel class="queue-column">
      <div class="queue-heading-row">
        <h2 class="queue-heading">UP NEXT (IN ORDER)</h2>
        <div class="queue-heading-buttons">
          {hiddenCount > 0 && (
            <button
              type="button"
              class="queue-restore"
              data-queue-restore
              onClick={queueOperations.restoreHiddenTracks}
            >
              <RotateCcw size={14} />
              {`Restore (${hiddenCount})`}
            </button>
          )}
          <button
            type="button"
            class="queue-clear"
            data-queue-clear
            disabled={queue.value.length === 0}
            onClick={() => clearOrAsk("queue", s, queueOperations)}
          >
            Clear Playlist
          </button>
        </div>
      </div>
      <div class="queue-hint-row">
        <p class="queue-hint">Drag to re-order your playlist</p>
        <button
          type="button"
          class="queue-save"
          data-queue-save
          disabled={queueStore.activeQueue.value.length === 0}
          onClick={() => askSaveQueue(queueStore.queueName.value)}
        >
          <Save size={13} />
          Save as Playlist
        </button>
        <button
          type="button"
          class="queue-save"
          data-queue-add-timer
          onClick={() => screens.timerDialog.openTimerDialog()}
        >
          <Timer size={13} />
          Add Timer
        </button>
      </div>
      {shelf === "loading" ? (
        <p class="queue-empty-line" data-queue-loading>
          Loading queue…
        </p>
      ) : shelf === "empty" ? (
        <div class="queue-empty">
          <p class="queue-empty-title">No tracks queued</p>
          <p class="queue-empty-line">Upload tracks and add them to your playlist</p>
        </div>
      ) : shelf === "nothing" ? null : (
        <ol
          class="queue-editor-rows"
          aria-label="Queue: Enter plays the chosen routine, Alt+Up and Alt+Down move it"
        >
          {rows.map((row) => (
            <QueueRowView key={row.track.id} row={row} rows={rows} />
          ))}
        </ol>
      )}
    </Panel>
  );
}
