// The small naming dialog behind "Rename" on a saved playlist and "Save as Playlist" on the queue.
// A blank name is refused with a message, by the same rule the create dialog applies.
import { batch, computed, signal } from "@preact/signals-core";
import { UNTITLED_QUEUE_NAME } from "../../library/queue-store";
import { playlistNameProblem, type SavedPlaylistOperations } from "../../library/saved-playlists";
import type { Playlist, Track } from "../../library/track";

export type NameRequest = { kind: "rename"; playlistId: string } | { kind: "save-queue" };

export const NAME_DIALOG_TEXT = {
  rename: { heading: "Rename Playlist", confirm: "Rename" },
  "save-queue": { heading: "Save as Playlist", confirm: "Save Playlist" },
} as const;

export const nameRequest = signal<NameRequest | null>(null, { name: "nameRequest" });
export const nameText = signal("", { name: "nameText" });
/** The coach has typed or tried to confirm: only then is a blank name pointed out. */
const nameTouched = signal(false, { name: "nameTouched" });

export const nameProblem = computed(() => playlistNameProblem(nameText.value));
export const shownNameProblem = computed(() => (nameTouched.value ? nameProblem.value : null));

function open(request: NameRequest, text: string): void {
  batch(() => {
    nameRequest.value = request;
    nameText.value = text;
    nameTouched.value = false;
  });
}

export function askRename(playlist: Pick<Playlist, "id" | "name">): void {
  open({ kind: "rename", playlistId: playlist.id }, playlist.name);
}

/** Offers the queue's own name unless it has none. */
export function askSaveQueue(queueName: string): void {
  open({ kind: "save-queue" }, queueName === UNTITLED_QUEUE_NAME ? "" : queueName);
}

export function typeName(text: string): void {
  batch(() => {
    nameText.value = text;
    nameTouched.value = true;
  });
}

export function dismissName(): void {
  nameRequest.value = null;
}

/**
 * Renames, or saves the queue's visible tracks as they stand at this moment; false, with the
 * message shown and the dialog left open, when the name is blank.
 */
export function submitName(
  playlists: Pick<SavedPlaylistOperations, "renamePlaylist" | "saveQueueAsPlaylist">,
  visibleQueue: () => readonly Track[],
): boolean {
  const request = nameRequest.value;
  if (!request) return false;
  if (nameProblem.value) {
    nameTouched.value = true;
    return false;
  }
  if (request.kind === "rename") playlists.renamePlaylist(request.playlistId, nameText.value);
  else playlists.saveQueueAsPlaylist(nameText.value, visibleQueue());
  nameRequest.value = null;
  return true;
}
