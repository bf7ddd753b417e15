// Shaping one saved playlist on its card: which card is open for editing, its rows, and the drag
// that reorders them (the queue column's drag, so both lists move alike).
import { signal } from "@preact/signals-core";
import type { SavedPlaylistOperations } from "../../library/saved-playlists";
import { formatDuration, type Track } from "../../library/track";
import { createQueueDrag } from "../queue/queue-drag";

export const editingPlaylistId = signal<string | null>(null, { name: "editingPlaylistId" });

export function toggleEditing(playlistId: string): void {
  editingPlaylistId.value = editingPlaylistId.value === playlistId ? null : playlistId;
  playlistDrag.end();
}

export function stopEditing(): void {
  editingPlaylistId.value = null;
  playlistDrag.end();
}

/** The one drag of the open editor; positions are positions in the playlist. */
export const playlistDrag = createQueueDrag();

export function dropOnPlaylistRow(
  playlists: Pick<SavedPlaylistOperations, "moveTrackInPlaylist">,
  playlistId: string,
  position: number,
): void {
  playlistDrag.drop(position, (from, row, side) =>
    playlists.moveTrackInPlaylist(playlistId, from, row, side),
  );
  playlistDrag.end();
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
