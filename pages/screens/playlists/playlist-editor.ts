// Shaping one saved playlist on its card: which card is open for editing, its rows, and the drag
// that reorders them (the queue column's drag, so both lists move alike).
import { signal, type ReadonlySignal } from "@preact/signals-core";
import type { SavedPlaylistOperations } from "../../library/saved-playlists";
import { formatDuration, type Track } from "../../library/track";
import { createQueueDrag, type QueueDrag } from "../queue/queue-drag";

export interface PlaylistEditor {
  editingPlaylistId: ReadonlySignal<string | null>;
  /** The one drag of the open editor; positions are positions in the playlist. */
  playlistDrag: QueueDrag;
  toggleEditing(playlistId: string): void;
  stopEditing(): void;
  dropOnPlaylistRow(
    playlists: Pick<SavedPlaylistOperations, "moveTrackInPlaylist">,
    playlistId: string,
    position: number,
  ): void;
}

export function createPlaylistEditor(): PlaylistEditor {
  const editingPlaylistId = signal<string | null>(null, { name: "editingPlaylistId" });
  const playlistDrag = createQueueDrag();
  return {
    editingPlaylistId,
    playlistDrag,
    toggleEditing(playlistId) {
      editingPlaylistId.value = editingPlaylistId.value === playlistId ? null : playlistId;
      playlistDrag.end();
    },
    stopEditing() {
      editingPlaylistId.value = null;
      playlistDrag.end();
    },
    dropOnPlaylistRow(playlists, playlistId, position) {
      playlistDrag.drop(position, (from, row, side) =>
        playlists.moveTrackInPlaylist(playlistId, from, row, side),
      );
      playlistDrag.end();
    },
  };
}

export interface EditRow {
  track: Track;
  position: number;
  number: string;
  duration: string;
  canMoveUp: boolean;
  canMoveDown: boolean;
  /** Where the dragged row would land, drawn as a line above or below this row. */
  dropSide: "above" | "below" | null;
  dragged: boolean;
}

export function editRows(
  tracks: readonly Track[],
  drag: { dragged: number | null; hovered: number | null; side: "above" | "below" },
): EditRow[] {
  return tracks.map((track, position) => ({
    track,
    position,
    number: `${position + 1}.`,
    duration: formatDuration(track.durationSeconds),
    canMoveUp: position > 0,
    canMoveDown: position < tracks.length - 1,
    dropSide:
      drag.dragged !== null && drag.dragged !== position && drag.hovered === position
        ? drag.side
        : null,
    dragged: drag.dragged === position,
  }));
}
