// The account's state for one player start: the signed-in user, the cloud list and what the
// screens show of the cloud's work. Built by `createAccount` and handed to every account
// operation, so a new start (or a test) begins with none of the last one's.
import { computed, signal, type ReadonlySignal, type Signal } from "@preact/signals-core";
import type { BackendClient } from "./client";
import type { CloudConflict } from "./cloud-conflict";
import type { CloudPlaylistRow } from "./cloud-rows";
import type { UploadProgress } from "./cloud-upload";
import type { UploadReplaceRequest } from "./cloud-upload-request";
import type { SignedInUser } from "./signed-in-user";

export type Versions = Readonly<Record<string, number>>;

export type VersionStorage = Pick<Storage, "getItem" | "setItem">;

export interface AccountState {
  /** The backend client, or null without one set. */
  client(): BackendClient | null;
  signedInUser: Signal<SignedInUser | null>;
  /** Rows of the last list query, in the order received. */
  cloudPlaylists: Signal<readonly CloudPlaylistRow[]>;
  cloudIds: ReadonlySignal<ReadonlySet<string>>;
  /** One line per cloud failure, shown until dismissed. */
  cloudNotices: Signal<readonly string[]>;
  /** The playlist awaiting "Replace Cloud Playlist?", or none. */
  uploadReplaceRequest: Signal<UploadReplaceRequest | null>;
  /** Uploads under way, by playlist id. */
  uploadProgress: Signal<ReadonlyMap<string, UploadProgress>>;
  /** The cloud playlist whose download is running; one value for the whole screen. */
  downloadingPlaylistId: Signal<string | null>;
  /** The cloud version of each playlist this device last had, per coach. */
  knownVersions: Signal<Versions>;
  versionStorage: VersionStorage | null;
  cloudConflict: Signal<CloudConflict | null>;
  /** Only the latest list request may write: an older answer arriving late is dropped. */
  listRequests: { latest: number };
}

export interface AccountStateOptions {
  client(): BackendClient | null;
  /** Where the known cloud versions are kept; none keeps them for this start only. */
  versionStorage?: VersionStorage | null;
  /** The versions read from that storage at the start. */
  knownVersions?: Versions;
}

export function createAccountState(options: AccountStateOptions): AccountState {
  const cloudPlaylists = signal<readonly CloudPlaylistRow[]>([], { name: "cloudPlaylists" });
  return {
    client: options.client,
    signedInUser: signal<SignedInUser | null>(null, { name: "signedInUser" }),
    cloudPlaylists,
    cloudIds: computed(() => new Set(cloudPlaylists.value.map((row) => row.id))),
    cloudNotices: signal<readonly string[]>([], { name: "cloudNotices" }),
    uploadReplaceRequest: signal<UploadReplaceRequest | null>(null, {
      name: "uploadReplaceRequest",
    }),
    uploadProgress: signal<ReadonlyMap<string, UploadProgress>>(new Map(), {
      name: "uploadProgress",
    }),
    downloadingPlaylistId: signal<string | null>(null, { name: "downloadingPlaylistId" }),
    knownVersions: signal<Versions>(options.knownVersions ?? {}, { name: "knownCloudVersions" }),
    versionStorage: options.versionStorage ?? null,
    cloudConflict: signal<CloudConflict | null>(null, { name: "cloudConflict" }),
    listRequests: { latest: 0 },
  };
}
