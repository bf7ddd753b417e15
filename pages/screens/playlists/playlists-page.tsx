import { CloudHeader, CloudPlaylistsSection } from "../../account";
import { askReplace } from "../dialogs/playlist-dialogs";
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
        <CloudHeader layout="wide" />
      </header>
      <PlaylistsDropZone compact={false} />
      <LocalPlaylists compact={false} />
      <CloudPlaylistsSection layout="wide" onSendToSession={askReplace} />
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
      <CloudHeader layout="compact" />
      <LocalPlaylists compact />
      <CloudPlaylistsSection layout="compact" onSendToSession={askReplace} />
    </div>
  );
}
