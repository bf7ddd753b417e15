// "Upload to cloud" on a local card: straight up for a playlist the cloud does not hold, through
// "Replace Cloud Playlist?" for one it does, so the coach never overwrites a cloud copy unasked.
import type { AccountState } from "./account-state";
import { cloudFeaturesShown } from "./cloud-list";
import { cloudText, showCloudNotice, type CloudOutcome } from "./cloud-notices";
import { isSynced } from "./cloud-state";

export interface UploadReplaceRequest {
  id: string;
  name: string;
}

export type Upload = (playlistId: string) => Promise<CloudOutcome>;

export function requestCloudUpload(
  account: AccountState,
  playlist: { id: string; name: string },
  upload: Upload,
): void {
  if (!cloudFeaturesShown(account)) {
    // Without a backend the player is purely local and the button does nothing.
    if (account.client() !== null) showCloudNotice(account, cloudText.uploadNeedsLogin);
    return;
  }
  if (isSynced(account, playlist.id)) {
    account.uploadReplaceRequest.value = { id: playlist.id, name: playlist.name };
    return;
  }
  void upload(playlist.id);
}

export function confirmCloudReplace(account: AccountState, upload: Upload): void {
  const request = account.uploadReplaceRequest.value;
  account.uploadReplaceRequest.value = null;
  if (request) void upload(request.id);
}

export function dismissCloudReplace(account: AccountState): void {
  account.uploadReplaceRequest.value = null;
}
