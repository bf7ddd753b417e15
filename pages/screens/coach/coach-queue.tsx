// The Coach View's up-next list: every active track; a press plays, the cross removes.
import { Check, ListMusic, X } from "lucide-preact";
import { onRoutineRowKey } from "../ui/row-keys";
import { usePlayer, useScreens } from "../app/app-context";
import { coachRows } from "./coach-text";

export function CoachQueue() {
  const screens = useScreens();
  const { clearOrAsk } = screens.clears;
  const { removeOrAsk } = screens.removals;
  const { controls, engine, queueOperations, queueStore } = usePlayer();
  const { activeQueue, currentTrack } = queueStore;
  const s = engine.state;
  const rows = coachRows(
    activeQueue.value,
    currentTrack.value,
    s.playedTrackIds.value,
    s.isPlaying.value,
  );
  return (
    <section class="coach-queue">
      <div class="coach-queue-head">
        <h2 class="coach-queue-heading">UP NEXT</h2>
        <button
          type="button"
          class="coach-clear"
          data-coach-clear
          onClick={() => clearOrAsk("queue", s, queueOperations)}
        >
          Clear
        </button>
      </div>
      {rows.length === 0 ? (
        <div class="coach-queue-empty">
          <ListMusic size={28} />
          <p>No tracks in queue</p>
        </div>
      ) : (
        <ol class="coach-rows">
          {rows.map((row) => (
            <li
              key={row.track.id}
              class={`coach-row ${row.current ? "is-current" : ""} ${row.finished ? "is-finished" : ""}`}
              data-coach-row={row.track.id}
              tabIndex={0}
              aria-label={`${row.number}. ${row.track.title}`}
              // The engine reports a refused play itself.
              onClick={() => controls.playRoutine(row.track, true)}
              onKeyDown={(event) =>
                onRoutineRowKey(event, () => controls.playRoutine(row.track, true))
              }
            >
              <span class="coach-row-number">{row.number}</span>
              <span class="coach-row-title ellipsis">{row.track.title}</span>
              {row.pulsing && <span class="coach-pulse" role="img" aria-label="Playing" />}
              {row.finished && <Check class="coach-check" size={18} aria-label="Finished" />}
              <button
                type="button"
                class="coach-row-remove"
                aria-label={`Remove ${row.track.title}`}
                onClick={(event) => {
                  event.stopPropagation();
                  removeOrAsk(row.track, s, queueOperations);
                }}
              >
                <X size={16} />
              </button>
            </li>
          ))}
        </ol>
      )}
    </section>
  );
}
