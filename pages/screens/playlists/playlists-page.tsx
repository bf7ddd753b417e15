import { LocalPlaylists, PlaylistsDropZone } from "./playlists-content";

export function PlaylistsPage() {
  return (
    <div class="playlists-page page-span">
      <header class="page-header">
        <div>
          <p class="small-caps pink">RIVO Library</p>
          <h1 class="page-title">Playlists</h1>
          <p class="page-subtitle">Organise routine music into folders for fast session setup.</p>
        </div>
      </header>
      <PlaylistsDropZone compact={false} />
      <LocalPlaylists compact={false} />
    </div>
  );
}

export function PlaylistsSection() {
  return (
    <div class="playlists-section">
      <header class="page-header compact">
        <p class="small-caps pink">RIVO Library</p>
        <h1 class="page-title small">Playlists</h1>
      </header>
      <PlaylistsDropZone compact />
      <LocalPlaylists compact />
    </div>
  );
}
