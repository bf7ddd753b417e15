// What the coach is told when a cloud operation fails: one line per failure, shown with the
// player's storage notices until dismissed. The console keeps its own lines as before.
import { signal } from "@preact/signals-core";

/** How a cloud change ended; a failure has already been shown to the coach. */
export type CloudOutcome = { ok: true } | { ok: false; reason: string };

export const cloudNotices = signal<readonly string[]>([], { name: "cloudNotices" });

/** Adds a line; the same line twice is shown once. */
export function showCloudNotice(text: string): void {
  if (!cloudNotices.value.includes(text)) cloudNotices.value = [...cloudNotices.value, text];
}

export function dismissCloudNotices(): void {
  cloudNotices.value = [];
}

/** The service's own words for a failure, without a closing full stop (the notice adds one). */
export function failureReason(error: unknown): string {
  const message =
    error instanceof Error || (typeof error === "object" && error !== null && "message" in error)
      ? String((error as { message: unknown }).message)
      : String(error);
  const trimmed = message.trim().replace(/\.+$/, "");
  return trimmed.length > 0 ? trimmed : "the cloud did not answer";
}

export const cloudText = {
  listFailed: (reason: string) => `Could not load the cloud playlists: ${reason}.`,
  downloadGone: (name: string) => `Could not download "${name}": it is no longer in the cloud.`,
  downloadFailed: (name: string, reason: string) => `Could not download "${name}": ${reason}.`,
  downloadPartial: (name: string, titles: readonly string[]) =>
    `"${name}" was downloaded without the audio of ${titles.map((t) => `"${t}"`).join(", ")}.`,
  uploadFailed: (name: string, reason: string) =>
    `Could not upload "${name}": ${reason}. The cloud was left as it was.`,
  uploadNeedsLogin: "Log in to upload playlists to the cloud.",
  deleteFailed: (name: string, reason: string) =>
    `Could not delete "${name}" from the cloud: ${reason}.`,
  deleteFilesLeft: (name: string, reason: string) =>
    `"${name}" was deleted from the cloud, but its audio files could not be removed: ${reason}.`,
} as const;
