// A quit while audio is being stored waits for it: the tracks not stored yet would be lost, since
// the files the coach picked cannot be read again at the next start. The shell asks; this answers
// at once when nothing is storing, else once storing is done, or when the coach quits anyway.
import { computed, effect, signal, type ReadonlySignal } from "@preact/signals-core";
import type { LocalDatabase } from "./database";
import { progressText } from "./storage-notices";

export interface QuitShell {
  /** Tells the shell whether a quit must ask first. */
  storing(storing: boolean): void;
  /** The player may close now. */
  quitNow(): void;
  /** Calls `asked` when the coach quits or closes the window while storing; returns the stop. */
  onQuitAsked(asked: () => void): () => void;
}

export interface QuitWhileStoring {
  /** The coach asked to quit and the player waits for storing to end. */
  readonly waiting: ReadonlySignal<boolean>;
  /** What is being stored, as the storage line says it ("Storing audio 2 of 3… 40 %"). */
  readonly storingText: ReadonlySignal<string | null>;
  quitAnyway(): void;
  keepOpen(): void;
  dispose(): void;
}

export function createQuitWhileStoring(
  database: Pick<LocalDatabase, "progress" | "writing">,
  shell: QuitShell,
): QuitWhileStoring {
  const waiting = signal(false, { name: "quitWaitsForStoring" });
  // From the first record of a change to its last piece of audio.
  const storing = computed(
    () => database.writing.value || database.progress.value?.task === "storing",
  );
  const storingText = computed(() =>
    storing.value ? (progressText(database.progress.value) ?? "Saving changes…") : null,
  );
  let quitting = false;

  const quit = () => {
    if (quitting) return;
    quitting = true;
    waiting.value = false;
    shell.quitNow();
  };

  const stops = [
    effect(() => shell.storing(storing.value)),
    shell.onQuitAsked(() => {
      if (!storing.peek()) quit();
      else waiting.value = true;
    }),
    effect(() => {
      if (waiting.value && !storing.value) quit();
    }),
  ];

  return {
    waiting,
    storingText,
    quitAnyway: quit,
    keepOpen() {
      waiting.value = false;
    },
    dispose() {
      for (const stop of stops) stop();
    },
  };
}
