// The cloud version of each playlist this device last uploaded or downloaded, per coach. An
// upload names it, so the cloud refuses one from a device that has not seen a newer version; the
// cards compare it with the cloud list to say "newer in the cloud". Kept in the page's local
// storage; storage that cannot be used only makes every cloud copy read as unseen.
import { computed, signal } from "@preact/signals-core";
import type { CloudPlaylistRow } from "./cloud-rows";
import { cloudPlaylists } from "./cloud-state";
import { signedInUser } from "./signed-in-user";

export const CLOUD_VERSIONS_KEY = "rivo-cloud-versions";

type Versions = Readonly<Record<string, number>>;

const key = (userId: string, playlistId: string) => `${userId}/${playlistId}`;

function storage(): Pick<Storage, "getItem" | "setItem"> | null {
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

function readStored(): Versions {
  try {
    return parseVersions(storage()?.getItem(CLOUD_VERSIONS_KEY) ?? null);
  } catch {
    return {};
  }
}

const known = signal<Versions>(readStored(), { name: "knownCloudVersions" });

export function knownVersion(userId: string, playlistId: string): number | null {
  return known.value[key(userId, playlistId)] ?? null;
}

export function rememberVersion(userId: string, playlistId: string, version: number): void {
  known.value = { ...known.value, [key(userId, playlistId)]: version };
  try {
    storage()?.setItem(CLOUD_VERSIONS_KEY, JSON.stringify(known.value));
  } catch (error) {
    console.error("Could not keep the cloud versions:", error);
  }
}

/** Starts again from what the storage holds (another start of the player). */
export function reloadVersions(): void {
  known.value = readStored();
}

/**
 * The cloud holds a newer version than the one this device last had. A playlist this device never
 * had from the cloud keeps its plain synced mark; its upload still meets the cloud's refusal.
 */
export function isNewerInCloud(row: CloudPlaylistRow, seen: number | null): boolean {
  return typeof row.version === "number" && seen !== null && seen < row.version;
}

const newerIds = computed(() => {
  const user = signedInUser.value;
  if (!user) return new Set<string>();
  return new Set(
    cloudPlaylists.value
      .filter((row) => isNewerInCloud(row, knownVersion(user.id, row.id)))
      .map((row) => row.id),
  );
});

/** A saved playlist whose cloud copy was changed since this device last had it. */
export function newerInCloud(playlistId: string): boolean {
  return newerIds.value.has(playlistId);
}
