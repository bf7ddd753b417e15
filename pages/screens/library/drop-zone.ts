// Drag-and-drop plumbing of the screen: each drop zone's highlight, the window guard against
// stray drops, the picker reset, and the sidebar rows an uploaded track is dragged onto.
import { signal, type ReadonlySignal, type Signal } from "@preact/signals-core";
import type { SavedPlaylistOperations } from "../../library/saved-playlists";

export const TRACK_ID_KEY = "trackId";

interface CancelableEvent {
  preventDefault(): void;
  stopPropagation(): void;
}

/** One drop zone's highlight: lit while a drag is over the zone, out again on leave or drop. */
export interface ZoneHighlight {
  readonly lit: ReadonlySignal<boolean>;
  enter(event: CancelableEvent): void;
  over(event: CancelableEvent): void;
  leave(): void;
  /** The drop itself: the highlight goes before the import starts. */
  drop(): void;
}

export function createZoneHighlight(): ZoneHighlight {
  const lit = signal(false, { name: "zoneHighlight" });
  return {
    lit,
    enter(event) {
      event.preventDefault();
      lit.value = true;
    },
    over(event) {
      // Without this the web view refuses the drop.
      event.preventDefault();
    },
    leave() {
      lit.value = false;
    },
    drop() {
      lit.value = false;
    },
  };
}

interface DropTarget {
  addEventListener(type: string, listener: (event: CancelableEvent) => void): void;
  removeEventListener(type: string, listener: (event: CancelableEvent) => void): void;
}

/** Files dropped outside a zone are neither opened nor navigated to. */
export function guardWindowDrops(target: DropTarget): () => void {
  const cancel = (event: CancelableEvent) => {
    event.preventDefault();
    event.stopPropagation();
  };
  target.addEventListener("dragover", cancel);
  target.addEventListener("drop", cancel);
  return () => {
    target.removeEventListener("dragover", cancel);
    target.removeEventListener("drop", cancel);
  };
}

interface PickerInput {
  files: ArrayLike<File> | null;
  value: string;
}

/** The picked files; the picker is emptied so the same files can be picked again. */
export function takePickedFiles(input: PickerInput): File[] {
  const files = input.files ? Array.from(input.files) : [];
  input.value = "";
  return files;
}

/** The sidebar playlist row an uploaded track is being dragged over. */
export function createPlaylistDropTarget(): Signal<string | null> {
  return signal<string | null>(null, { name: "playlistDropTarget" });
}

interface DataLike {
  getData(key: string): string;
}

export function dropTrackOnPlaylist(
  playlists: Pick<SavedPlaylistOperations, "addTrackToPlaylist">,
  dropTarget: Signal<string | null>,
  data: DataLike | null,
  playlistId: string,
): boolean {
  dropTarget.value = null;
  const trackId = data?.getData(TRACK_ID_KEY) ?? "";
  return trackId !== "" && playlists.addTrackToPlaylist(trackId, playlistId);
}
