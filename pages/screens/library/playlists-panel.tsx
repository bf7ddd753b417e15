// The sidebar's saved playlists: load, delete (after asking), and the drop targets for uploaded
// tracks.
import { List, Trash2 } from "lucide-preact";
import { useLibrary, usePlayer } from "../app/app-context";
import { askDelete, loadOrAsk, openCreateDialog } from "../dialogs/playlist-dialogs";
import { Panel } from "../ui/controls";
import { dropTrackOnPlaylist, playlistDropTarget } from "./drop-zone";

export function PlaylistsPanel() {
  const { engine, queueOperations } = usePlayer();
  const library = useLibrary();
  const playlists = library.savedPlaylists.value;
  return (
    <Panel class="playlists-panel">
      <div class="panel-heading-row">
        <h2 class="panel-heading small-caps">Playlists</h2>
        <button type="button" class="ghost-button" onClick={openCreateDialog}>
          + New
        </button>
      </div>
      {playlists.length === 0 ? (
        <p class="empty-line">No playlists yet</p>
      ) : (
        <ul class="sidebar-list playlist-rows">
          {playlists.map((playlist) => (
            <li
              key={playlist.id}
              class={`playlist-row ${playlistDropTarget.value === playlist.id ? "is-drop-target" : ""}`}
              data-playlist-row={playlist.id}
              onDragEnter={(event) => {
                event.preventDefault();
                playlistDropTarget.value = playlist.id;
              }}
              onDragOver={(event) => {
                event.preventDefault();
                if (event.dataTransfer) event.dataTransfer.dropEffect = "move";
              }}
              onDragLeave={(event) => {
                const to = event.relatedTarget as Node | null;
                if (!to || !event.currentTarget.contains(to)) playlistDropTarget.value = null;
              }}
              onDrop={(event) => {
                event.preventDefault();
                event.stopPropagation();
                dropTrackOnPlaylist(library.playlists, event.dataTransfer, playlist.id);
              }}
            >
              <List size={14} class="row-icon" />
              <span class="ellipsis row-title">{playlist.name}</span>
              <button
                type="button"
                class="ghost-button"
                disabled={playlist.tracks.length === 0}
                onClick={() => loadOrAsk(playlist, engine.state, queueOperations)}
              >
                Load
              </button>
              <button
                type="button"
                class="ghost-button row-delete"
                aria-label={`Delete ${playlist.name}`}
                onClick={() => askDelete(playlist)}
              >
                <Trash2 size={12} aria-hidden="true" />
                Delete
              </button>
            </li>
          ))}
        </ul>
      )}
    </Panel>
  );
}
