// The screens' own state, built once by the player's start and handed down with the library and
// the player core: which page shows, the layout, the Coach View, the dialogs and the sheet, the
// drags and the menus. Nothing of it lives in a module, so every start begins afresh.
import { signal, type Signal } from "@preact/signals-core";
import type { AwakeWatch } from "../../desktop/awake";
import type { SoundOutputs } from "../../desktop/sound-output";
import { createCoachState, type CoachState } from "../coach/coach-state";
import type { FullscreenDocument } from "../coach/fullscreen-mode";
import { createExportDialogs, type ExportDialogs } from "../dialogs/export-dialog";
import { createNameDialog, type NameDialog } from "../dialogs/name-dialog";
import {
  createPlaylistDialogs,
  type PlaylistDialogCloud,
  type PlaylistDialogs,
} from "../dialogs/playlist-dialogs";
import { createRoutineSheet, type RoutineSheet } from "../dialogs/routine-sheet";
import { createTimerDialog, type TimerDialog } from "../dialogs/timer-dialog";
import { createViewport, type ViewportState } from "../layout/viewport";
import { createDesktopDrags, type DesktopDrags } from "../library/desktop-drops";
import { createPlaylistDropTarget } from "../library/drop-zone";
import { createRowMenu, type RowMenu } from "../library/row-menu";
import { createPlaylistEditor, type PlaylistEditor } from "../playlists/playlist-editor";
import { createClearRequests, type ClearRequests } from "../queue/clear-request";
import { createQueueDrag, type QueueDrag } from "../queue/queue-drag";
import { createRemovalRequests, type RemovalRequests } from "../queue/remove-request";
import { createPhoneRemote, type PhoneRemote } from "../settings/phone-remote";
import { createSaveConfirmation, type SaveConfirmation } from "../settings/save-confirmation";
import { createSavedSettings, type SavedSettings } from "./kept-preferences";
import { createScreenPages, type ScreenPages } from "./screen-state";

export interface ScreenStores {
  pages: ScreenPages;
  viewport: ViewportState;
  coach: CoachState;
  playlistDialogs: PlaylistDialogs;
  nameDialog: NameDialog;
  routineSheet: RoutineSheet;
  timerDialog: TimerDialog;
  exports: ExportDialogs;
  clears: ClearRequests;
  removals: RemovalRequests;
  queueDrag: QueueDrag;
  rowMenu: RowMenu;
  /** The sidebar playlist row an uploaded track is being dragged over. */
  playlistDropTarget: Signal<string | null>;
  desktopDrags: DesktopDrags;
  playlistEditor: PlaylistEditor;
  savedSettings: SavedSettings;
  saveConfirmation: SaveConfirmation;
  phoneRemote: PhoneRemote;
  /** The computer's sleep watch while the shell reports it, for the notice on every screen. */
  awakeWatch: Signal<AwakeWatch | null>;
  /** The speakers while the shell reports them, for Settings and the lost-speaker notice. */
  soundOutputs: Signal<SoundOutputs | null>;
  dispose(): void;
}

export interface ScreenStoreOptions {
  /** The page's document, for full screen; null where there is none. */
  fullscreen: FullscreenDocument | null;
  /** Where the shell's bridge is heard, for the phone remote's settings. */
  shell: EventTarget;
  /** What the playlist dialogs ask of the account's cloud. */
  cloud?: PlaylistDialogCloud;
}

export function createScreenStores({ fullscreen, shell, cloud }: ScreenStoreOptions): ScreenStores {
  const saveConfirmation = createSaveConfirmation();
  return {
    pages: createScreenPages(),
    viewport: createViewport(),
    coach: createCoachState(fullscreen),
    playlistDialogs: createPlaylistDialogs(cloud),
    nameDialog: createNameDialog(),
    routineSheet: createRoutineSheet(),
    timerDialog: createTimerDialog(),
    exports: createExportDialogs(),
    clears: createClearRequests(),
    removals: createRemovalRequests(),
    queueDrag: createQueueDrag(),
    rowMenu: createRowMenu(),
    playlistDropTarget: createPlaylistDropTarget(),
    desktopDrags: createDesktopDrags(),
    playlistEditor: createPlaylistEditor(),
    savedSettings: createSavedSettings(),
    saveConfirmation,
    phoneRemote: createPhoneRemote(shell),
    awakeWatch: signal<AwakeWatch | null>(null, { name: "awakeWatch" }),
    soundOutputs: signal<SoundOutputs | null>(null, { name: "soundOutputs" }),
    dispose() {
      saveConfirmation.dispose();
    },
  };
}
