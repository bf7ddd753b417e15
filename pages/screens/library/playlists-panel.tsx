// The sidebar's saved playlists: load, delete (after asking), and the drop targets for uploaded
// tracks. The actions sit behind one button per row, so the names keep the row's width.
import { List, MoreHorizontal, Trash2, Upload } from "lucide-preact";
import { useEffect, useRef } from "preact/hooks";
import type { Playlist } from "../../library/track";
import { useLibrary, usePlayer, useScreens } from "../app/app-context";
import { playlistsShelf } from "../playlists/playlists-shelf";
import { Panel } from "../ui/controls";
import { dropTrackOnPlaylist } from "./drop-zone";
import { closeOnPressOutside } from "./row-menu";

function RowActions({ playlist }: { playlist: Playlist }) {
  const screens = useScreens();
  const { askDelete, loadOrAsk } = screens.playlistDialogs;
  const { closeRowMenu, openRowMenu, toggleRowMenu } = screens.rowMenu;
  const { engine, queueOperations } = usePlayer();
  const open = openRowMenu.value === playlist.id;
  const actionsId = `row-actions-${playlist.id}`;
  return (
    <>
      <button
        type="button"
        class="icon-button row-menu-button"
        aria-label={`Actions for ${playlist.name}`}
        aria-expanded={open}
        aria-controls={open ? actionsId : undefined}
        data-row-menu
        onClick={() => toggleRowMenu(playlist.id)}
      >
        <MoreHorizontal size={16} />
      </button>
      {open && (
        <div class="row-actions" id={actionsId} role="group" aria-label={playlist.name}>
          <button
            type="button"
            class="ghost-button row-load"
            disabled={playlist.tracks.length === 0}
            onClick={() => {
              closeRowMenu();
              loadOrAsk(playlist, engine.state, queueOperations);
            }}
          >
            <Upload size={12} aria-hidden="true" />
            Load
          </button>
          <button
            type="button"
            class="ghost-button row-delete"
            aria-label={`Delete ${playlist.name}`}
            onClick={() => {
              closeRowMenu();
              askDelete(playlist);
            }}
          >
            <Trash2 size={12} aria-hidden="true" />
            Delete
          </button>
        </div>
      )}
    </>
  );
}

export function PlaylistsPanel() {
  const screens = useScreens();
  const { playlistDropTarget } = screens;
  const { openCreateDialog } = screens.playlistDialogs;
  const { openRowMenu } = screens.rowMenu;
  const library = useLibrary();
  const playlists = library.savedPlaylists.value;
  // The sidebar lists the local playlists alone.
  const shelf = playlistsShelf({
    playlists: playlists.length,
    read: library.persistence.savedPlaylistsLoaded.value,
    known: library.persistence.storedPlaylistsKnown.value,
    cloud: 0,
  });
  const list = useRef<HTMLUListElement>(null);
  const openId = openRowMenu.value;
  useEffect(() => {
    if (!openId) return;
    return closeOnPressOutside(
      document,
      screens.rowMenu,
      () =>
        [...(list.current?.children ?? [])].find(
          (row) => row.getAttribute("data-playlist-row") === openId,
        ) ?? null,
    );
  }, [openId]);
  return (
    <Panel class="playlists-panel">
      <div class="panel-heading-row">
        <h2 class="panel-heading small-caps">Playlists</h2>
        <button type="button" class="ghost-button" onClick={openCreateDialog}>
          + New
        </button>
      </div>
      {shelf !== "cards" ? (
        shelf === "loading" ? (
          <p class="empty-line" data-playlists-loading>
            Loading playlists…
          </p>
        ) : (
          shelf === "empty" && <p class="empty-line">No playlists yet</p>
        )
      ) : (
        <ul class="sidebar-list playlist-rows" ref={list}>
          {playlists.map((playlist) => (
            <li
              key={playlist.id}
              class={`playlist-row ${playlistDropTarget.value === playlist.id ? "is-drop-target" : ""} ${openId === playlist.id ? "is-open" : ""}`}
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
                dropTrackOnPlaylist(
                  library.playlists,
                  playlistDropTarget,
                  event.dataTransfer,
                  playlist.id,
                );
              }}
            >
              <List size={14} class="row-icon" />
              <span class="ellipsis row-title" title={playlist.name}>
                {playlist.name}
              </span>
              <span class="row-count">{playlist.tracks.length}</span>
              <RowActions playlist={playlist} />
            </li>
          ))}
        </ul>
      )}
    </Panel>
  );
}
