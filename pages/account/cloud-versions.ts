// The cloud version of each playlist this device last uploaded or downloaded, per coach. An
// upload names it, so the cloud refuses one from a device that has not seen a newer version; the
// cards compare it with the cloud list to say "newer in the cloud". Kept in the page's local
// storage; storage that cannot be used only makes every cloud copy read as unseen.
import type { AccountState, Versions, VersionStorage } from "./account-state";
import type { CloudPlaylistRow } from "./cloud-rows";

export const CLOUD_VERSIONS_KEY = "rivo-cloud-versions";

const key = (userId: string, playlistId: string) => `${userId}/${playlistId}`;

/** The page's local storage, or null where the page may not use it. */
export function localVersionStorage(): VersionStorage | null {
  try {
    return typeof localStorage === "undefined" ? null : localStorage;
  } catch {
    return null;
  }
}

/** Whole versions of 1 or more only; anything else in the stored text is dropped. */
export function parseVersions(text: string | null): Versions {
  if (!text) return {};
  try {
    const parsed: unknown = JSON.parse(text);
    if (typeof parsed !== "object" || parsed === null || Array.isArray(parsed)) return {};
    const versions: Record<string, number> = {};
    for (const [name, value] of Object.entries(parsed)) {
      if (Number.isInteger(value) && (value as number) >= 1) versions[name] = value as number;
    }
    return versions;
  } catch {
    return {};
  }
}

/** What the storage holds; nothing when it cannot be read. */
export function readVersions(storage: VersionStorage | null): Versions {
  try {
    return parseVersions(storage?.getItem(CLOUD_VERSIONS_KEY) ?? null);
  } catch {
    return {};
  }
}

type Known = Pick<AccountState, "knownVersions" | "versionStorage">;

export function knownVersion(account: Known, userId: string, playlistId: string): number | null {
  return account.knownVersions.value[key(userId, playlistId)] ?? null;
}

export function rememberVersion(
  account: Known,
  userId: string,
  playlistId: string,
  version: number,
): void {
  const known = { ...account.knownVersions.value, [key(userId, playlistId)]: version };
  account.knownVersions.value = known;
  try {
    account.versionStorage?.setItem(CLOUD_VERSIONS_KEY, JSON.stringify(known));
  } catch (error) {
    console.error("Could not keep the cloud versions:", error);
  }
}

/**
 * The cloud holds a newer version than the one this device last had. A playlist this device never
 * had from the cloud keeps its plain synced mark; its upload still meets the cloud's refusal.
 */
export function isNewerInCloud(row: CloudPlaylistRow, seen: number | null): boolean {
  return typeof row.version === "number" && seen !== null && seen < row.version;
}

/** A saved playlist whose cloud copy was changed since this device last had it. */
export function newerInCloud(account: AccountState, playlistId: string): boolean {
  const user = account.signedInUser.value;
  const row = user && account.cloudPlaylists.value.find((candidate) => candidate.id === playlistId);
  return !!row && isNewerInCloud(row, knownVersion(account, user.id, row.id));
}
