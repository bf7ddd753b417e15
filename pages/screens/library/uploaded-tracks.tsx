// "Uploaded Tracks": preview, remove, and drag onto a saved playlist.
import { Pause, Play, X } from "lucide-preact";
import { useLibrary, usePlayer } from "../app/app-context";
import { Panel } from "../ui/controls";
import { TRACK_ID_KEY } from "./drop-zone";

export function UploadedTracks() {
  const { controls, engine, queueStore } = usePlayer();
  const { importList } = useLibrary();
  const { currentTrack } = queueStore;
  const tracks = importList.value;
  const playing = engine.state.isPlaying.value;
  return (
    <Panel class="uploaded-panel">
      <h2 class="panel-heading orange small-caps">Uploaded Tracks</h2>
      {tracks.length === 0 ? (
        <p class="empty-line">No tracks uploaded</p>
      ) : (
        <ul class="sidebar-list uploaded-rows">
          {tracks.map((track) => {
            const sounding = playing && currentTrack.value?.id === track.id;
            return (
              <li
                key={track.id}
                class="uploaded-row"
                data-uploaded-track={track.id}
                draggable
                onDragStart={(event) => {
                  event.dataTransfer?.setData(TRACK_ID_KEY, track.id);
                  if (event.dataTransfer) event.dataTransfer.effectAllowed = "move";
                }}
              >
                <button
                  type="button"
                  class="remove-button"
                  aria-label="Remove"
                  onClick={() => {
                    importList.value = importList.value.filter((t) => t.id !== track.id);
                  }}
                >
                  <X size={10} />
                </button>
                <span class="ellipsis row-title">{track.title}</span>
                <button
                  type="button"
                  class={`preview-button ${sounding ? "is-pause" : "is-play"}`}
                  // The engine reports a refused play itself.
                  onClick={() => controls.playRoutine(track, false)}
                >
                  {sounding ? <Pause size={12} /> : <Play size={12} />}
                  {sounding ? "Pause" : "Play"}
                </button>
              </li>
            );
          })}
        </ul>
      )}
    </Panel>
  );
}
