// Everything that lies over the screen, bottom to top. Later dialogs mount into their slot here.
import type { ComponentType } from "preact";
import { CloudConflictDialog } from "../../account";
import { CoachView } from "../coach/coach-view";
import { SkipNotice } from "../ui/skip-notice";
import { DesktopNotices } from "../ui/desktop-notices";
import { ClearPlaylistDialog, RemoveTrackDialog } from "../queue/queue-dialogs";
import {
  PausePlaybackDialog,
  PauseSessionDialog,
  SkipNextDialog,
  PlayOtherDialog,
  SkipPreviousDialog,
} from "../session/session-dialogs";
import {
  CreatePlaylistDialog,
  DeletePlaylistDialog,
  ReplaceCloudPlaylistDialog,
  ReplacePlaylistDialog,
} from "./playlist-dialog-views";
import { NameDialog } from "./name-dialog-view";
import { RoutineSheet } from "./routine-sheet-view";
import { TimerDialog } from "./timer-dialog-view";
import { ExportDialog } from "./export-dialog-view";

/** Above the main screen and the bottom bar, below the Coach View. */
export const PLAYLIST_EDITING_LAYER: readonly ComponentType[] = [
  CreatePlaylistDialog,
  NameDialog,
  TimerDialog,
];

/** The Coach View's place, with the notices of a skipped track, a sleep and a speaker above it. */
export const COACH_LAYER: readonly ComponentType[] = [CoachView, SkipNotice, DesktopNotices];

/** A routine's sheet, over the Coach View, under every confirmation; its export above it. */
export const ROUTINE_LAYER: readonly ComponentType[] = [RoutineSheet, ExportDialog];

/**
 * The confirmations, in their stacking order: "Pause Session?", "Pause Playback?", "Skip to
 * Previous Track?", "Skip to Next Track?", "Clear Playlist?" come before the playlists' two,
 * "Remove Track?" after them.
 */
export const SESSION_CONFIRMATIONS: readonly ComponentType[] = [
  PauseSessionDialog,
  PausePlaybackDialog,
  SkipPreviousDialog,
  SkipNextDialog,
  PlayOtherDialog,
  ClearPlaylistDialog,
];
export const PLAYLIST_CONFIRMATIONS: readonly ComponentType[] = [
  ReplacePlaylistDialog,
  DeletePlaylistDialog,
  ReplaceCloudPlaylistDialog,
  CloudConflictDialog,
];
export const QUEUE_CONFIRMATIONS: readonly ComponentType[] = [RemoveTrackDialog];

const LAYERS: readonly ComponentType[] = [
  ...PLAYLIST_EDITING_LAYER,
  ...COACH_LAYER,
  ...ROUTINE_LAYER,
  ...SESSION_CONFIRMATIONS,
  ...PLAYLIST_CONFIRMATIONS,
  ...QUEUE_CONFIRMATIONS,
];

export function DialogLayer() {
  return (
    <div class="dialog-layer">
      {LAYERS.map((Layer, i) => (
        <Layer key={i} />
      ))}
    </div>
  );
}
