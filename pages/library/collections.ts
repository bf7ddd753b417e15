// The player-wide collections: one of each for the life of the start page.
import { computed, effect, signal } from "@preact/signals-core";
import type { Playlist, Track } from "./track";

export const UNTITLED_QUEUE_NAME = "Untitled Playlist";

export const queue = signal<readonly Track[]>([], { name: "queue" });
export const importList = signal<readonly Track[]>([], { name: "importList" });
export const savedPlaylists = signal<readonly Playlist[]>([], { name: "savedPlaylists" });
export const hiddenTrackIds = signal<ReadonlySet<string>>(new Set(), { name: "hiddenTrackIds" });
export const playedTrackIds = signal<ReadonlySet<string>>(new Set(), { name: "playedTrackIds" });
export const currentTrack = signal<Track | null>(null, { name: "currentTrack" });
export const currentIndex = signal(0, { name: "currentIndex" });
export const queueName = signal(UNTITLED_QUEUE_NAME, { name: "queueName" });

/** The queue in order without hidden tracks. */
export const activeQueue = computed(
  () => {
    const hidden = hiddenTrackIds.value;
    return queue.value.filter((track) => !hidden.has(track.id));
  },
  { name: "activeQueue" },
);

/**
 * Keeps currentTrack in step: whenever queue or currentIndex changes and the index is valid, the
 * queue's track there becomes current. Otherwise currentTrack keeps what the operation set.
 */
export function followCurrentTrack(): () => void {
  return effect(() => {
    const list = queue.value;
    const index = currentIndex.value;
    if (index >= 0 && index < list.length) currentTrack.value = list[index]!;
  });
}

/** Back to the initial values (tests, and a fresh start page). */
export function resetCollections(): void {
  queue.value = [];
  importList.value = [];
  savedPlaylists.value = [];
  hiddenTrackIds.value = new Set();
  playedTrackIds.value = new Set();
  currentTrack.value = null;
  currentIndex.value = 0;
  queueName.value = UNTITLED_QUEUE_NAME;
}
