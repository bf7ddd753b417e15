// A local playlist's card on the Playlists screen, in its wide and compact forms.
import { Download, ListMusic, Pencil, Trash2 } from "lucide-preact";
import {
  CloudUploadButton,
  CloudUploadStatus,
  isBackendConfigured,
  SyncedMark,
  WideCloudUploadButton,
} from "../../account";
import { useEffect, useRef } from "preact/hooks";
import type { Playlist } from "../../library/track";
import { RoutineBadges } from "../ui/routine-controls";
import { usePlayer, useScreens } from "../app/app-context";
import { cardSummary } from "./card-summary";
import { PlaylistEditor } from "./playlist-editor-view";

export function PlaylistCard({ playlist, compact }: { playlist: Playlist; compact: boolean }) {
  const screens = useScreens();
  const { askDelete, sendOrAsk } = screens.playlistDialogs;
  const { editingPlaylistId, toggleEditing } = screens.playlistEditor;
  const { queueOperations, queueStore } = usePlayer();
  const summary = cardSummary(playlist.tracks);
  const editing = editingPlaylistId.value === playlist.id;
  const card = useRef<HTMLElement>(null);
  useEffect(() => {
    // The editor spans the page; bring it, with its "Send to Session", into view.
    if (editing) card.current?.scrollIntoView({ block: "nearest" });
  }, [editing]);
  const edit = (
    <button
      type="button"
      class={`icon-button card-edit ${editing ? "is-active" : ""}`}
      aria-label={`Edit ${playlist.name}`}
      aria-pressed={editing}
      data-playlist-edit
      onClick={() => toggleEditing(playlist.id)}
    >
      <Pencil size={15} />
    </button>
  );
  // Deleting asks first in both layouts, and offers "Undo" after.
  const trash = (
    <button
      type="button"
      class="icon-button card-trash"
      aria-label="Delete playlist"
      onClick={() => askDelete(playlist)}
    >
      <Trash2 size={15} />
    </button>
  );
  const exporting = (
    <button
      type="button"
      class="icon-button card-export"
      aria-label={`Export ${playlist.name} for a meet`}
      data-playlist-export
      disabled={playlist.tracks.length === 0}
      onClick={() => screens.exports.open("playlist", playlist.name, playlist.tracks)}
    >
      <Download size={15} />
    </button>
  );
  return (
    <article
      ref={card}
      class={`playlist-card ${editing ? "is-editing" : ""}`}
      data-playlist-card={playlist.id}
    >
      <div class="card-head">
        <span class="card-tile">
          <ListMusic size={18} />
        </span>
        <div class="card-titles">
          <h3 class="card-name ellipsis">{playlist.name}</h3>
          <p class="card-meta">
            {summary.count} <span class="dim-bar">|</span> {summary.total}
          </p>
          <SyncedMark playlistId={playlist.id} layout={compact ? "compact" : "wide"} />
          <CloudUploadStatus playlistId={playlist.id} />
        </div>
        {!compact && (
          <div class="card-tools">
            {edit}
            {exporting}
            <WideCloudUploadButton playlist={playlist} />
            {trash}
          </div>
        )}
        {compact && (
          <div class="card-tools">
            {edit}
            {exporting}
            {/* Without a backend there is no cloud to send it to. */}
            {isBackendConfigured() && <CloudUploadButton playlist={playlist} />}
            {trash}
          </div>
        )}
      </div>
      {editing && <PlaylistEditor playlist={playlist} />}
      {!editing && (
        <ol class="card-tracks">
          {summary.preview.map((line) => (
            <li key={line.number}>
              <span class="card-track-number">{line.number}</span>
              <span class="ellipsis card-track-title">{line.title}</span>
              <RoutineBadges track={line.track} />
              <span class="card-track-duration">{line.duration}</span>
            </li>
          ))}
        </ol>
      )}
      {!editing && summary.more > 0 && (
        <p class="card-more">
          {compact ? `+${summary.more} more tracks` : `+${summary.more} more`}
        </p>
      )}
      <button
        type="button"
        class="gradient-button card-send"
        disabled={compact && playlist.tracks.length === 0}
        onClick={() => sendOrAsk(playlist, queueStore.queue, queueOperations)}
      >
        Send to Session
      </button>
    </article>
  );
}
