// The open editor of a saved playlist's card: rename, copy, add files, and each track's row with
// its drag handle, up and down buttons (reachable by keyboard), routine settings and removal.
import { ArrowDown, ArrowUp, Copy, FilePlus, GripVertical, Pencil, Timer, X } from "lucide-preact";
import { useRef } from "preact/hooks";
import { PICKER_ACCEPT } from "../../library/import-steps";
import type { Playlist } from "../../library/track";
import { removeTrackWithUndo } from "../../library/undoable-edits";
import { useLibrary, useScreens } from "../app/app-context";
import { takePickedFiles } from "../library/drop-zone";
import { RuleProfileOptions } from "../ui/rule-options";
import { RoutineBadges, RoutineButton } from "../ui/routine-controls";
import { editRows, type EditRow } from "./playlist-editor";

/** A keyed row moved in the list loses the focus; give it back to the same button. */
function refocus(trackId: string, which: "up" | "down") {
  requestAnimationFrame(() => {
    const row = document.querySelector(`[data-edit-row="${CSS.escape(trackId)}"]`);
    const button = row?.querySelector<HTMLButtonElement>(`[data-move="${which}"]:not(:disabled)`);
    (button ?? row?.querySelector<HTMLButtonElement>("[data-move]:not(:disabled)"))?.focus();
  });
}

function EditRowView({ playlist, row }: { playlist: Playlist; row: EditRow }) {
  const screens = useScreens();
  const { dropOnPlaylistRow, playlistDrag } = screens.playlistEditor;
  const library = useLibrary();
  const { playlists } = library;
  const drag = playlistDrag;
  const at = row.position;
  const title = row.track.title;
  const step = (which: "up" | "down") => {
    if (playlists.stepTrackInPlaylist(playlist.id, at, which === "up" ? -1 : 1))
      refocus(row.track.id, which);
  };
  const classes = [
    "card-edit-row",
    row.dragged ? "is-dragged" : "",
    row.dropSide ? `drop-${row.dropSide}` : "",
  ];
  return (
    <li
      class={classes.join(" ")}
      data-edit-row={row.track.id}
      draggable
      onDragStart={(event) => {
        drag.start(at);
        if (event.dataTransfer) {
          event.dataTransfer.effectAllowed = "move";
          event.dataTransfer.setData("text/plain", String(at));
        }
      }}
      onDragOver={(event) => {
        event.preventDefault();
        const box = event.currentTarget.getBoundingClientRect();
        drag.over(at, box.height > 0 ? (event.clientY - box.top) / box.height : 1);
      }}
      onDragLeave={(event) => {
        const to = event.relatedTarget as Node | null;
        if (to && event.currentTarget.contains(to)) return;
        drag.leave(at);
      }}
      onDrop={(event) => {
        event.preventDefault();
        dropOnPlaylistRow(playlists, playlist.id, at);
      }}
      onDragEnd={drag.end}
    >
      <span class="card-edit-handle" aria-hidden="true">
        <GripVertical size={14} />
      </span>
      <span class="card-track-number">{row.number}</span>
      <span class="ellipsis card-track-title">{title}</span>
      <RoutineBadges track={row.track} />
      <span class="card-track-duration">{row.duration}</span>
      <button
        type="button"
        class="icon-button"
        data-move="up"
        aria-label={`Move ${title} up`}
        disabled={!row.canMoveUp}
        onClick={() => step("up")}
      >
        <ArrowUp size={13} />
      </button>
      <button
        type="button"
        class="icon-button"
        data-move="down"
        aria-label={`Move ${title} down`}
        disabled={!row.canMoveDown}
        onClick={() => step("down")}
      >
        <ArrowDown size={13} />
      </button>
      <RoutineButton track={row.track} size={13} />
      <button
        type="button"
        class="icon-button card-edit-remove"
        data-remove-track
        aria-label={`Remove ${title} from ${playlist.name}`}
        onClick={() => removeTrackWithUndo(library, playlist.id, row.track.id)}
      >
        <X size={13} />
      </button>
    </li>
  );
}

export function PlaylistEditor({ playlist }: { playlist: Playlist }) {
  const screens = useScreens();
  const { askRename } = screens.nameDialog;
  const { playlistDrag, stopEditing } = screens.playlistEditor;
  const picker = useRef<HTMLInputElement>(null);
  const library = useLibrary();
  const rows = editRows(playlist.tracks, {
    dragged: playlistDrag.dragged.value,
    hovered: playlistDrag.hovered.value,
    side: playlistDrag.side.value,
  });
  return (
    <div class="card-editor" data-playlist-editor={playlist.id}>
      <div class="card-editor-actions">
        <button type="button" class="ghost-button" onClick={() => askRename(playlist)}>
          <Pencil size={12} aria-hidden="true" />
          Rename
        </button>
        <button
          type="button"
          class="ghost-button"
          onClick={() => library.playlists.duplicatePlaylist(playlist.id)}
        >
          <Copy size={12} aria-hidden="true" />
          Duplicate
        </button>
        <button type="button" class="ghost-button" onClick={() => picker.current?.click()}>
          <FilePlus size={12} aria-hidden="true" />
          Add Files
        </button>
        <button
          type="button"
          class="ghost-button"
          data-playlist-add-timer={playlist.id}
          onClick={() => screens.timerDialog.openTimerDialog(playlist.id)}
        >
          <Timer size={12} aria-hidden="true" />
          Add Timer
        </button>
        <label class="card-rule" title="The meet rule for the routines that name none of their own">
          <span>Meet rule</span>
          <select
            class="dialog-input card-rule-select"
            data-playlist-rule={playlist.id}
            value={playlist.ruleProfile ?? ""}
            onChange={(event) => {
              const id = event.currentTarget.value;
              library.playlists.setPlaylistRules(playlist.id, id ? { ruleProfile: id } : {});
            }}
          >
            <RuleProfileOptions none="None" />
          </select>
        </label>
        <input
          ref={picker}
          type="file"
          multiple
          accept={PICKER_ACCEPT}
          hidden
          data-picker={`playlist-${playlist.id}`}
          // The import names what it could not take in its own report.
          onChange={(event) =>
            void library.imports.importFilesIntoPlaylist(
              playlist.id,
              takePickedFiles(event.currentTarget),
            )
          }
        />
      </div>
      {rows.length === 0 ? (
        <p class="card-more">No tracks yet: add files or drag uploaded tracks onto the playlist.</p>
      ) : (
        <ol class="card-edit-rows">
          {rows.map((row) => (
            <EditRowView key={row.track.id} playlist={playlist} row={row} />
          ))}
        </ol>
      )}
      <button type="button" class="ghost-button card-editor-done" onClick={stopEditing}>
        Done
      </button>
    </div>
  );
}
