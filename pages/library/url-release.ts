// Releases the object URL of a track once nothing holds the track any more: not "Uploaded
// Tracks", not a saved playlist, and no registered holder (the queue store's tracks are held
// through `holdQueueUrls`). One per library. A URL is only released after it was seen held, so tracks
// still being imported are never touched.
import { effect, signal, untracked, type ReadonlySignal } from "@preact/signals-core";
import type { Collections } from "./collections";
import type { QueueStore } from "./queue-store";
import type { Track } from "./track";

/** Reads the tracks something outside the collections still needs (reads of signals are tracked). */
export type UrlHolder = () => Iterable<Track | null | undefined>;

export interface UrlReleaseOptions {
  revoke?: (url: string) => void;
  /** Runs the check later: an operation may take a track out of one list just before it puts it
   * into another (moving an uploaded track into a playlist), and must not lose its URL between. */
  later?: (check: () => void) => void;
}

export interface UrlRelease {
  /**
   * Keeps the URLs of these tracks alive, e.g. the target of a pending countdown step or a
   * playlist awaiting confirmation. Returns the release of the hold.
   */
  holdTrackUrls(holder: UrlHolder): () => void;
  /** Keeps the queue's tracks and the current one (a preview may play outside every list). */
  holdQueueUrls(
    store: Pick<QueueStore, "queue">,
    current: ReadonlySignal<Track | null>,
  ): () => void;
  /** Releases what nothing holds from now on; returns the stop. */
  start(options?: UrlReleaseOptions): () => void;
}

export function createUrlRelease(collections: Collections): UrlRelease {
  const { importList, savedPlaylists } = collections;
  const holders = signal<readonly UrlHolder[]>([], { name: "urlHolders" });

  function holdTrackUrls(holder: UrlHolder): () => void {
    holders.value = [...holders.value, holder];
    return () => {
      holders.value = holders.value.filter((candidate) => candidate !== holder);
    };
  }

  function heldUrls(): Set<string> {
    const urls = new Set<string>();
    const add = (track: Track | null | undefined) => {
      if (track?.url) urls.add(track.url);
    };
    importList.value.forEach(add);
    for (const playlist of savedPlaylists.value) playlist.tracks.forEach(add);
    for (const holder of holders.value) for (const track of holder()) add(track);
    return urls;
  }

  function holdQueueUrls(
    store: Pick<QueueStore, "queue">,
    current: ReadonlySignal<Track | null>,
  ): () => void {
    return holdTrackUrls(() => [...store.queue.value, current.value]);
  }

  function start(options: UrlReleaseOptions = {}): () => void {
    const revoke = options.revoke ?? ((url) => URL.revokeObjectURL(url));
    const later = options.later ?? ((check) => void setTimeout(check, 0));
    let held = new Set<string>();
    let pending = false;
    let stopped = false;

    const check = () => {
      pending = false;
      if (stopped) return;
      const now = untracked(heldUrls);
      for (const url of held) if (!now.has(url)) revoke(url);
      held = now;
    };

    const stopWatching = effect(() => {
      const now = heldUrls();
      if (held.size === 0 && !pending) {
        held = now;
        return;
      }
      if (!pending) {
        pending = true;
        later(check);
      }
    });
    return () => {
      stopped = true;
      stopWatching();
    };
  }

  return { holdTrackUrls, holdQueueUrls, start };
}
