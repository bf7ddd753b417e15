// Every track in the queue, the saved playlists and the import list gets measured once the stored
// lists have loaded (so a stored measurement is never redone), and each result is written into
// those lists, which carries it into the stored records.
import { effect } from "@preact/signals-core";
import type { Collections } from "./collections";
import type { Persistence } from "./persistence";
import type { QueueStore } from "./queue-store";
import { isTimer } from "./timer-fields";
import { withAnalysis, type TrackAnalyser } from "./track-analyser";

export interface SyncedLists extends Collections {
  queue: Pick<QueueStore, "queue" | "replaceTracks">;
  persistence: Pick<Persistence, "queueLoaded" | "savedPlaylistsLoaded">;
}

export function startAnalysisSync(library: SyncedLists, analyser: TrackAnalyser): () => void {
  const { queue: store, importList, savedPlaylists } = library;
  const { queueLoaded, savedPlaylistsLoaded } = library.persistence;
  const request = effect(() => {
    if (!queueLoaded.value || !savedPlaylistsLoaded.value) return;
    // A timer has no music to measure.
    const tracks = [
      ...store.queue.value,
      ...savedPlaylists.value.flatMap((playlist) => playlist.tracks),
      ...importList.value,
    ];
    analyser.request(tracks.filter((track) => !isTimer(track)));
  });
  const write = effect(() => {
    const results = analyser.results.value;
    if (results.size === 0) return;
    const queue = withAnalysis(store.queue.value, results);
    if (queue !== store.queue.value) store.replaceTracks(queue);
    const lists = savedPlaylists.value;
    let changed = false;
    const nextLists = lists.map((playlist) => {
      const tracks = withAnalysis(playlist.tracks, results);
      if (tracks === playlist.tracks) return playlist;
      changed = true;
      return { ...playlist, tracks: [...tracks] };
    });
    if (changed) savedPlaylists.value = nextLists;
    const imported = withAnalysis(importList.value, results);
    if (imported !== importList.value) importList.value = imported;
  });
  return () => {
    request();
    write();
    analyser.stop();
  };
}
