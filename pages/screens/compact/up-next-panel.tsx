// The compact "Up Next" list: rotated to the current track; press plays, the cross hides.
import { X } from "lucide-preact";
import { onRoutineRowKey } from "../ui/row-keys";
import { useLibrary, usePlayer, useScreens } from "../app/app-context";
import { storedListShelf } from "../playlists/playlists-shelf";
import { Panel } from "../ui/controls";
import { RoutineBadges } from "../ui/routine-controls";
import { rowNumberColour, upNextRows } from "./up-next";

export function UpNextPanel() {
  const screens = useScreens();
  const { askSaveQueue } = screens.nameDialog;
  const { clearOrAsk } = screens.clears;
  const { controls, engine, queueOperations, queueStore, settings } = usePlayer();
  const { persistence } = useLibrary();
  const { activeQueue, currentTrack, queue } = queueStore;
  const s = engine.state;
  const rows = upNextRows({
    active: activeQueue.value,
    current: currentTrack.value,
    played: s.playedTrackIds.value,
    isPlaying: s.isPlaying.value,
    countdownActive: s.countdownActive.value,
    countdownRemaining: s.countdownRemaining.value,
    countdownShown: settings.settings.value.showCountdown,
  });
  const shelf = storedListShelf(rows.length, {
    read: persistence.queueLoaded.value,
    known: persistence.storedQueueKnown.value,
  });
  return (
    <Panel class="up-next-panel">
      <div class="panel-heading-row">
        <h2 class="panel-heading small-caps">{`Up Next (${activeQueue.value.length})`}</h2>
        <div class="panel-heading-buttons">
          <button
            type="button"
            class="ghost-button"
            data-queue-save
            disabled={activeQueue.value.length === 0}
            onClick={() => askSaveQueue(queueStore.queueName.value)}
          >
            Save as Playlist
          </button>
          <button
            type="button"
            class="ghost-button"
            disabled={queue.value.length === 0}
            onClick={() => clearOrAsk("queue", s, queueOperations)}
          >
            Clear
          </button>
        </div>
      </div>
      {shelf === "loading" ? (
        <p class="empty-line" data-queue-loading>
          Loading queue…
        </p>
      ) : shelf === "empty" ? (
        <div class="up-next-empty">
          <p class="compact-empty-title">No tracks queued</p>
          <p class="empty-line">Go to Playlists tab to add music</p>
        </div>
      ) : shelf === "nothing" ? null : (
        <ul class="up-next-rows">
          {rows.map((row) => (
            <li
              key={row.track.id}
              class={`up-next-row ${row.current ? "is-current" : ""} ${row.played ? "is-played" : ""}`}
              data-up-next-row={row.track.id}
              tabIndex={0}
              aria-label={`${row.position + 1}. ${row.track.title}${row.status ? `, ${row.status}` : ""}`}
              // The engine reports a refused play itself.
              onClick={() => controls.playRoutine(row.track, true)}
              onKeyDown={(event) =>
                onRoutineRowKey(event, () => controls.playRoutine(row.track, true))
              }
            >
              <span
                class="up-next-number"
                style={{
                  color: row.played ? "#64748b" : rowNumberColour(row.position),
                }}
              >
                {row.position + 1}
              </span>
              <span class="up-next-titles">
                <span class="up-next-title ellipsis">{row.track.title}</span>
                <span class="up-next-status-line">
                  <span class="up-next-status">{row.status}</span>
                  <RoutineBadges track={row.track} />
                </span>
              </span>
              <span class="up-next-duration">
                <span class="dim">Duration</span>
                <span>{row.length}</span>
              </span>
              <button
                type="button"
                class="icon-button"
                aria-label="Hide"
                onClick={(event) => {
                  event.stopPropagation();
                  queueOperations.hideTrack(row.track.id);
                }}
              >
                <X size={16} />
              </button>
            </li>
          ))}
        </ul>
      )}
    </Panel>
  );
}
