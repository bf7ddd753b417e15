// What the coach is told about the audio kept on this device: changes not saved and the tracks
// whose audio was not kept, tracks skipped because their stored audio is gone, an import refused
// for want of space, and a long load or store under way.
import { computed, type ReadonlySignal, type Signal } from "@preact/signals-core";
import type { LocalDatabase, StorageProgress } from "./database";

export const NOT_SAVED_TEXT = "Changes not saved on this device";
/** While a stored list cannot be read; it stays until the read succeeds. */
export const UNREAD_TEXT =
  "Your saved playlists and session queue cannot be read on this device right now. Nothing is saved until they can be; trying again…";

function listed(titles: readonly string[]): string {
  return titles.map((title) => `"${title}"`).join(", ");
}

/**
 * "Loading audio 3 of 20…" while a load or store runs, with the share of the bytes already kept
 * when they are counted ("Storing audio 1 of 1… 40 %"); null when none runs.
 */
export function progressText(progress: StorageProgress | null): string | null {
  if (!progress || progress.total === 0) return null;
  const verb = progress.task === "loading" ? "Loading" : "Storing";
  const text = `${verb} audio ${Math.min(progress.done + 1, progress.total)} of ${progress.total}…`;
  const { bytesDone, bytesTotal } = progress;
  if (bytesDone === undefined || !bytesTotal) return text;
  const percent = Math.floor((100 * Math.min(bytesDone, bytesTotal)) / bytesTotal);
  return `${text} ${percent} %`;
}

export interface StorageNotices {
  /** The lines of the storage notice, most urgent first; empty when there is nothing to tell. */
  readonly lines: ReadonlySignal<readonly string[]>;
  /** The load or store under way, as `progressText` words it. */
  readonly progressText: ReadonlySignal<string | null>;
  /** The coach has read the notices about skipped tracks and refused imports. */
  dismiss(): void;
}

/** The notices of one library: its database's state and its importer's refusal. */
export function createStorageNotices(
  database: LocalDatabase,
  refusal: Signal<string | null>,
  unread: ReadonlySignal<boolean>,
): StorageNotices {
  const lines = computed(
    () => {
      const lines: string[] = [];
      if (unread.value) lines.push(UNREAD_TEXT);
      if (database.unsavedStores.value.size > 0) {
        const unkept = database.unkeptTitles.value;
        lines.push(
          unkept.length > 0
            ? `${NOT_SAVED_TEXT}: the audio of ${listed(unkept)} was not kept.`
            : NOT_SAVED_TEXT,
        );
      }
      const missing = database.missingAudio.value;
      if (missing.length > 0) {
        const names = missing.map(({ title, playlist }) =>
          playlist === null ? `"${title}" (session queue)` : `"${title}" (${playlist})`,
        );
        lines.push(`Audio no longer on this device, skipped: ${names.join(", ")}.`);
      }
      if (refusal.value) lines.push(refusal.value);
      return lines;
    },
    { name: "storageNotices" },
  );

  return {
    lines,
    progressText: computed(() => progressText(database.progress.value), {
      name: "storageProgressText",
    }),
    dismiss() {
      database.dismissMissing();
      refusal.value = null;
    },
  };
}
