// The coach's last clear or deletion stays undoable for a while. Meanwhile the local database
// still keeps what was taken: the stored lists are written as if it were there, so its audio is
// not collected and a player closed inside the window comes back with it. Only when the window
// closes (time is up, a newer change takes its place, or the list changed again) is the change
// written. One change is undoable at a time.
import { batch, computed, effect, signal, type ReadonlySignal } from "@preact/signals-core";
import type { Playlist, Track } from "./track";

/** How long "Undo" is offered. */
export const UNDO_SECONDS = 10;

export interface UndoEntry {
  /** What the offer says, e.g. `Deleted "Floor"`. */
  readonly text: string;
  /** Tracks whose audio must stay playable while the change can be undone. */
  readonly tracks: readonly Track[];
  /** Puts back what was taken, in the live lists. */
  restore(): void;
  /** True while the change stands as it was made; once false the change is final. */
  stands(): boolean;
  /** What the stored queue keeps meanwhile, given the live queue. */
  keepQueue?(live: readonly Track[]): readonly Track[];
  /** What the stored playlists keep meanwhile, given the live ones. */
  keepPlaylists?(live: readonly Playlist[]): readonly Playlist[];
}

export interface UndoOffer {
  /** Counts the offers, so a screen can tell a new one from the last. */
  readonly id: number;
  readonly text: string;
}

/** Runs `run` after `ms`; returns the cancel. */
export type SetTimer = (run: () => void, ms: number) => () => void;

const systemTimer: SetTimer = (run, ms) => {
  const handle = setTimeout(run, ms);
  return () => clearTimeout(handle);
};

export interface UndoWindow {
  readonly offer: ReadonlySignal<UndoOffer | null>;
  /**
   * Makes a change with `apply` and offers to undo it; the change before becomes final. The
   * change and the offer land together, so no write of the change goes out before the hold.
   */
  change(entry: UndoEntry, apply: () => void): void;
  /** Puts back the offered change; false when there is none. */
  undo(): boolean;
  /** The offered change becomes final now. */
  close(): void;
  /** The queue as the local database keeps it: the live one, or the cleared one meanwhile. */
  readonly storedQueue: (live: readonly Track[]) => readonly Track[];
  readonly storedPlaylists: (live: readonly Playlist[]) => readonly Playlist[];
  /** True while a cleared queue is kept in store. */
  holdsQueue(): boolean;
  /** The tracks of the offered change (their URLs are held). */
  heldTracks(): readonly Track[];
}

export function createUndoWindow(
  options: { setTimer?: SetTimer; seconds?: number } = {},
): UndoWindow {
  const setTimer = options.setTimer ?? systemTimer;
  const seconds = options.seconds ?? UNDO_SECONDS;
  const held = signal<{ id: number; entry: UndoEntry } | null>(null, { name: "undoHeld" });
  let count = 0;
  let stopWatch = () => {};
  let cancelTimer = () => {};

  function close(): void {
    stopWatch();
    cancelTimer();
    stopWatch = cancelTimer = () => {};
    held.value = null;
  }

  const undo: UndoWindow = {
    offer: computed(() => {
      const now = held.value;
      return now ? { id: now.id, text: now.entry.text } : null;
    }),
    change(entry, apply) {
      close();
      const id = ++count;
      batch(() => {
        apply();
        held.value = { id, entry };
      });
      // Any other change of what was taken ends the offer: undoing it would no longer restore
      // exactly what was there.
      stopWatch = effect(() => {
        if (held.value?.id !== id || entry.stands()) return;
        queueMicrotask(() => {
          if (held.peek()?.id === id) close();
        });
      });
      cancelTimer = setTimer(() => {
        if (held.peek()?.id === id) close();
      }, seconds * 1000);
    },
    undo() {
      const now = held.peek();
      if (!now) return false;
      stopWatch();
      cancelTimer();
      stopWatch = cancelTimer = () => {};
      batch(() => {
        now.entry.restore();
        held.value = null;
      });
      return true;
    },
    close,
    storedQueue(live) {
      const keep = held.value?.entry.keepQueue;
      return keep ? keep(live) : live;
    },
    storedPlaylists(live) {
      const keep = held.value?.entry.keepPlaylists;
      return keep ? keep(live) : live;
    },
    holdsQueue: () => held.peek()?.entry.keepQueue !== undefined,
    heldTracks: () => held.value?.entry.tracks ?? [],
  };
  return undo;
}
