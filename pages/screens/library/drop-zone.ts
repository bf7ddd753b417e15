// Drag-and-drop plumbing of the screen: the shared highlight of the drop zones, the window guard
// against stray drops, the picker reset, and the sidebar rows an uploaded track is dragged onto.
import { signal } from "@preact/signals-core";
import { dragHighlight } from "../../library/import";
import { addTrackToPlaylist } from "../../library/saved-playlists";

export const TRACK_ID_KEY = "trackId";

interface CancelableEvent {
  preventDefault(): void;
  stopPropagation(): void;
}

export function zoneDragEnter(event: CancelableEvent): void {
  event.preventDefault();
  dragHighlight.value = true;
}

export function zoneDragOver(event: CancelableEvent): void {
  // Without this the web view refuses the drop.
  event.preventDefault();
}

export function zoneDragLeave(): void {
  dragHighlight.value = false;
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
export const playlistDropTarget = signal<string | null>(null, {
  name: "playlistDropTarget",
});

interface DataLike {
  getData(key: string): string;
}

export function dropTrackOnPlaylist(data: DataLike | null, playlistId: string): boolean {
  playlistDropTarget.value = null;
  const trackId = data?.getData(TRACK_ID_KEY) ?? "";
  return trackId !== "" && addTrackToPlaylist(trackId, playlistId);
}
