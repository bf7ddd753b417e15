// The wide layout's queue column: the active queue in order, until the queue editor takes its place.
import { activeQueue, currentTrack } from "../../library/collections";
import { formatDuration } from "../../library/track";
import { usePlayer } from "../app/app-context";
import { rowNumberColour } from "../compact/up-next";
import { Panel } from "../ui/controls";

export function QueueColumn() {
  const { engine } = usePlayer();
  const tracks = activeQueue.value;
  return (
    <Panel class="queue-column">
      <h2 class="panel-heading small-caps">UP NEXT (IN ORDER)</h2>
      {tracks.length === 0 ? (
        <p class="empty-line">No tracks in queue</p>
      ) : (
        <ol class="queue-rows">
          {tracks.map((track, position) => (
            <li
              key={track.id}
              class={`queue-row ${currentTrack.value?.id === track.id ? "is-current" : ""}`}
              data-queue-row={track.id}
              onClick={() => void engine.playFromList(track)}
            >
              <span class="queue-number" style={{ color: rowNumberColour(position) }}>
                {position + 1}
              </span>
              <span class="ellipsis queue-title">{track.title}</span>
              <span class="queue-duration">{formatDuration(track.durationSeconds)}</span>
            </li>
          ))}
        </ol>
      )}
    </Panel>
  );
}
