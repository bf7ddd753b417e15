// What the wide Playlists page and the compact section share: drop zone, empty state, local cards.
import { CloudUpload, Folder } from "lucide-preact";
import { useLibrary, usePlayer, useScreens } from "../app/app-context";
import { DropZone } from "../library/drop-zone-view";
import { useCardBatches } from "./card-batches";
import { PlaylistCard } from "./playlist-card";
import { playlistsShelf } from "./playlists-shelf";
import { useAccount } from "../../account";

export function PlaylistsDropZone({ compact }: { compact: boolean }) {
  const { imports } = useLibrary();
  return (
    <DropZone
      name="playlists"
      class="playlists-zone"
      // The import names what it could not take in its own report.
      onDrop={(event) => void imports.handlePlaylistsZoneDrop(event)}
      onPick={(files) => void imports.importPickedPlaylistFiles(files)}
      onFolder={(drop) => imports.importPlaylistsDrop(drop)}
    >
      <CloudUpload size={compact ? 24 : 34} class="drop-zone-icon" />
      {compact ? (
        <p class="drop-zone-line">Drop folder to create playlist</p>
      ) : (
        <>
          <p class="drop-zone-line">Drop your playlist folder here</p>
          <p class="drop-zone-hint">or click to browse audio files</p>
        </>
      )}
    </DropZone>
  );
}

export function LocalPlaylists({ compact }: { compact: boolean }) {
  const account = useAccount();
  const screens = useScreens();
  const { clearOrAsk } = screens.clears;
  const { engine, queueOperations } = usePlayer();
  const library = useLibrary();
  const playlists = library.savedPlaylists.value;
  const shelf = playlistsShelf({
    playlists: playlists.length,
    read: library.persistence.savedPlaylistsLoaded.value,
    known: library.persistence.storedPlaylistsKnown.value,
    cloud: account.cloudPlaylists.value.length,
  });
  const drawn = useCardBatches(playlists.length);
  if (shelf === "nothing") return null;
  if (shelf === "loading") {
    return (
      <p class="empty-line" data-playlists-loading>
        Loading playlists…
      </p>
    );
  }
  if (shelf === "empty") {
    return (
      <div class="playlists-empty">
        <Folder size={40} class="playlists-empty-icon" />
        <p class="compact-empty-title">No playlists yet</p>
        <p class="empty-line">Drop a folder above to create your first playlist</p>
      </div>
    );
  }
  return (
    <section class="local-playlists">
      <div class="section-heading">
        <Folder size={16} class="row-icon" />
        <h2 class="section-heading-title">Local Playlists</h2>
        <span class="dim-count">{`(${playlists.length})`}</span>
        <button
          type="button"
          class="ghost-button section-heading-action"
          onClick={() => clearOrAsk("all", engine.state, queueOperations)}
        >
          Clear All
        </button>
      </div>
      <div class="card-grid">
        {playlists.slice(0, drawn).map((playlist) => (
          <PlaylistCard key={playlist.id} playlist={playlist} compact={compact} />
        ))}
      </div>
    </section>
  );
}
