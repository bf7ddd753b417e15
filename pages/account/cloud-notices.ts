// What the coach is told when a cloud operation fails: one line per failure, shown with the
// player's storage notices until dismissed. The console keeps its own lines as before.
import type { AccountState } from "./account-state";

/** How a cloud change ended; a failure has already been shown to the coach. */
export type CloudOutcome = { ok: true } | { ok: false; reason: string };

type Notices = Pick<AccountState, "cloudNotices">;

/** Adds a line; the same line twice is shown once. */
export function showCloudNotice({ cloudNotices }: Notices, text: string): void {
  if (!cloudNotices.value.includes(text)) cloudNotices.value = [...cloudNotices.value, text];
}

export function dismissCloudNotices({ cloudNotices }: Notices): void {
  cloudNotices.value = [];
}

/** Failures whose raw words mean nothing to a coach, each with what the coach is told instead. */
const COACH_WORDS: readonly (readonly [RegExp, string])[] = [
  [/jwt expired|PGRST30[13]|invalid jwt/i, "your login ran out; log in again"],
  [
    /maximum allowed size|payload too large|entity too large|\b413\b/i,
    "the file is larger than the cloud takes",
  ],
  [
    /mime type|invalid_mime|not supported.*type|\b415\b/i,
    "the cloud does not take this kind of audio file",
  ],
  [/row-level security|permission denied|42501/i, "the cloud refused it for this account"],
  [
    /^tus:|XMLHttpRequest|failed to fetch|networkerror|load failed|network request failed/i,
    "the connection to the cloud was lost; try again",
  ],
];

function rawMessage(error: unknown): string {
  if (error instanceof Error || (typeof error === "object" && error !== null && "message" in error))
    return String((error as { message: unknown }).message);
  return String(error);
}

/**
 * Why a cloud operation failed, for the coach: the service's own words where they read as such,
 * plain words for a lost connection, a login that ran out or a refused file; no closing full stop
 * (the notice adds one).
 */
export function failureReason(error: unknown): string {
  const message = rawMessage(error);
  const code =
    typeof error === "object" && error !== null && "code" in error
      ? String((error as { code: unknown }).code)
      : "";
  for (const [pattern, words] of COACH_WORDS) if (pattern.test(`${code} ${message}`)) return words;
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
