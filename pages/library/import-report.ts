// What an import tells the coach: the files it left out and why, and how far a long import has
// got. Every file of a pick or a drop either lands or is named here.
import { computed, signal, type ReadonlySignal } from "@preact/signals-core";
import { compareNaturally } from "./natural-order";

/** Why a file or folder of a gesture did not land, in the order they are listed. */
export const SKIP_REASONS = ["not audio", "could not be read", "not imported"] as const;
export type SkipReason = (typeof SKIP_REASONS)[number];

export interface Skipped {
  name: string;
  reason: SkipReason;
  /** A whole folder, whose files were never read. */
  folder?: boolean;
}

/** Names listed before the rest is only counted. */
export const NAMES_SHOWN = 5;

/** Imports of more files than this show their progress. */
export const HANDFUL = 5;

function counted(n: number, one: string): string {
  return `${n} ${one}${n === 1 ? "" : "s"}`;
}

/** "2 files skipped: notes.txt (not audio), broken.wav (could not be read)"; null for none. */
export function skippedText(skipped: readonly Skipped[], shown = NAMES_SHOWN): string | null {
  if (skipped.length === 0) return null;
  const ordered = [...skipped].sort(
    (a, b) =>
      SKIP_REASONS.indexOf(a.reason) - SKIP_REASONS.indexOf(b.reason) ||
      compareNaturally(a.name, b.name),
  );
  const folders = skipped.filter((entry) => entry.folder).length;
  const files = skipped.length - folders;
  const what = [
    files > 0 ? counted(files, "file") : "",
    folders > 0 ? counted(folders, "folder") : "",
  ]
    .filter(Boolean)
    .join(" and ");
  const names = ordered
    .slice(0, shown)
    .map(({ name, reason, folder }) => `${name}${folder ? "/" : ""} (${reason})`)
    .join(", ");
  const rest = ordered.length - Math.min(shown, ordered.length);
  return `${what} skipped: ${names}${rest > 0 ? ` …and ${rest} more` : ""}`;
}

export interface ImportProgress {
  done: number;
  total: number;
}

/** "Importing 12 of 40…" for a long import under way; null otherwise. */
export function progressText(progress: ImportProgress | null): string | null {
  if (!progress || progress.total <= HANDFUL) return null;
  return `Importing ${Math.min(progress.done + 1, progress.total)} of ${progress.total}…`;
}

export interface ImportReport {
  /** The files left out since the coach last dismissed the notice. */
  readonly skipped: ReadonlySignal<readonly Skipped[]>;
  readonly skippedText: ReadonlySignal<string | null>;
  /** Every import under way counted together; null when none runs. */
  readonly progress: ReadonlySignal<ImportProgress | null>;
  readonly progressText: ReadonlySignal<string | null>;
  reportSkipped(skipped: readonly Skipped[]): void;
  /**
   * Counts `total` files into the progress; the answer counts each one done and ends the count.
   * Imports running side by side add up, and the count goes when the last of them ends.
   */
  beginProgress(total: number): { advance(): void; end(): void };
  dismiss(): void;
}

export function createImportReport(): ImportReport {
  const skipped = signal<readonly Skipped[]>([], { name: "importSkipped" });
  const progress = signal<ImportProgress | null>(null, { name: "importProgress" });
  let running = 0;

  return {
    skipped,
    skippedText: computed(() => skippedText(skipped.value), { name: "importSkippedText" }),
    progress,
    progressText: computed(() => progressText(progress.value), { name: "importProgressText" }),
    reportSkipped(list) {
      if (list.length > 0) skipped.value = [...skipped.value, ...list];
    },
    beginProgress(total) {
      running += 1;
      const now = progress.value ?? { done: 0, total: 0 };
      progress.value = { done: now.done, total: now.total + total };
      let ended = false;
      return {
        advance() {
          const current = progress.value;
          if (ended || !current) return;
          progress.value = { done: current.done + 1, total: current.total };
        },
        end() {
          if (ended) return;
          ended = true;
          running -= 1;
          if (running === 0) progress.value = null;
        },
      };
    },
    dismiss() {
      skipped.value = [];
    },
  };
}
