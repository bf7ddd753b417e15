import { CloudHeader, CloudPlaylistsSection } from "../../account";
import type { Playlist } from "../../library/track";
import { usePlayer, useScreens } from "../app/app-context";
import { LocalPlaylists, PlaylistsDropZone } from "./playlists-content";

function useSendToSession(): (playlist: Playlist) => void {
  const screens = useScreens();
  const { sendOrAsk } = screens.playlistDialogs;
  const { queueOperations, queueStore } = usePlayer();
  return (playlist) => sendOrAsk(playlist, queueStore.queue, queueOperations);
}

export function PlaylistsPage() {
  const send = useSendToSession();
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
      <CloudPlaylistsSection layout="wide" onSendToSession={send} />
    </div>
  );
}

export function PlaylistsSection() {
  const send = useSendToSession();
  return (
    <div class="playlists-section">
      <header class="page-header compact">
        <p class="small-caps pink">RIVO Library</p>
        <h1 class="page-title small">Playlists</h1>
      </header>
      <PlaylistsDropZone compact />
      <CloudHeader layout="compact" />
      <LocalPlaylists compact />
      <CloudPlaylistsSection layout="compact" onSendToSession={send} />
    </div>
  );
}
