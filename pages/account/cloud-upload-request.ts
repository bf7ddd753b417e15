// "Upload to cloud" on a local card: straight up for a playlist the cloud does not hold, through
// "Replace Cloud Playlist?" for one it does, so the coach never overwrites a cloud copy unasked.
import { signal } from "@preact/signals-core";
import { isBackendConfigured } from "./client";
import { cloudFeaturesShown } from "./cloud-list";
import { cloudText, showCloudNotice, type CloudOutcome } from "./cloud-notices";
import { isSynced } from "./cloud-state";

export interface UploadReplaceRequest {
  id: string;
  name: string;
}

/** The playlist awaiting "Replace Cloud Playlist?", or none. */
export const uploadReplaceRequest = signal<UploadReplaceRequest | null>(null, {
  name: "uploadReplaceRequest",
});

export type Upload = (playlistId: string) => Promise<CloudOutcome>;

export function requestCloudUpload(playlist: { id: string; name: string }, upload: Upload): void {
  if (!cloudFeaturesShown.value) {
    // Without a backend the player is purely local and the button does nothing.
    if (isBackendConfigured()) showCloudNotice(cloudText.uploadNeedsLogin);
    return;
  }
  if (isSynced(playlist.id)) {
    uploadReplaceRequest.value = { id: playlist.id, name: playlist.name };
    return;
  }
  void upload(playlist.id);
}

export function confirmCloudReplace(upload: Upload): void {
  const request = uploadReplaceRequest.value;
  uploadReplaceRequest.value = null;
  if (request) void upload(request.id);
}

export function dismissCloudReplace(): void {
  uploadReplaceRequest.value = null;
}
