// The small naming dialog behind "Rename" on a saved playlist and "Save as Playlist" on the queue.
// A blank name is refused with a message, by the same rule the create dialog applies.
import { batch, computed, signal, type ReadonlySignal } from "@preact/signals-core";
import { UNTITLED_QUEUE_NAME } from "../../library/queue-store";
import { playlistNameProblem, type SavedPlaylistOperations } from "../../library/saved-playlists";
import type { Playlist, Track } from "../../library/track";

export type NameRequest = { kind: "rename"; playlistId: string } | { kind: "save-queue" };

export const NAME_DIALOG_TEXT = {
  rename: { heading: "Rename Playlist", confirm: "Rename" },
  "save-queue": { heading: "Save as Playlist", confirm: "Save Playlist" },
} as const;

export interface NameDialog {
  nameRequest: ReadonlySignal<NameRequest | null>;
  nameText: ReadonlySignal<string>;
  nameProblem: ReadonlySignal<string | null>;
  /** The problem once the coach has typed or tried to confirm: only then is a blank name pointed out. */
  shownNameProblem: ReadonlySignal<string | null>;
  askRename(playlist: Pick<Playlist, "id" | "name">): void;
  /** Offers the queue's own name unless it has none. */
  askSaveQueue(queueName: string): void;
  typeName(text: string): void;
  dismissName(): void;
  /**
   * Renames, or saves the queue's visible tracks as they stand at this moment; false, with the
   * message shown and the dialog left open, when the name is blank.
   */
  submitName(
    playlists: Pick<SavedPlaylistOperations, "renamePlaylist" | "saveQueueAsPlaylist">,
    visibleQueue: () => readonly Track[],
  ): boolean;
}

export function createNameDialog(): NameDialog {
  const nameRequest = signal<NameRequest | null>(null, { name: "nameRequest" });
  const nameText = signal("", { name: "nameText" });
  const nameTouched = signal(false, { name: "nameTouched" });
  const nameProblem = computed(() => playlistNameProblem(nameText.value));
  const shownNameProblem = computed(() => (nameTouched.value ? nameProblem.value : null));
  const open = (request: NameRequest, text: string) => {
    batch(() => {
      nameRequest.value = request;
      nameText.value = text;
      nameTouched.value = false;
    });
  };
  return {
    nameRequest,
    nameText,
    nameProblem,
    shownNameProblem,
    askRename(playlist) {
      open({ kind: "rename", playlistId: playlist.id }, playlist.name);
    },
    askSaveQueue(queueName) {
      open({ kind: "save-queue" }, queueName === UNTITLED_QUEUE_NAME ? "" : queueName);
    },
    typeName(text) {
      batch(() => {
        nameText.value = text;
        nameTouched.value = true;
      });
    },
    dismissName() {
      nameRequest.value = null;
    },
    submitName(playlists, visibleQueue) {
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
    },
  };
}
