// What the player screens use of accounts and the cloud.
export { createAccount, type Account } from "./account";
export { AccountContext, useAccount } from "./account-context";
export type { AccountState } from "./account-state";
export { isBackendConfigured, sharedClient } from "./client";
export {
  cloudFeaturesShown,
  cloudOnlyPlaylists,
  isSynced,
  refreshCloudPlaylists,
} from "./cloud-list";
export {
  CloudHeader,
  CloudPlaylistsSection,
  CloudUploadButton,
  CloudUploadStatus,
  SyncedMark,
  useSignOut,
  WideCloudUploadButton,
  type CloudLayout,
} from "./cloud-components";
export { CloudConflictDialog } from "./cloud-conflict-view";
export { deleteCloudPlaylist } from "./cloud-delete";
export { dismissCloudNotices } from "./cloud-notices";
export {
  downloadCloudPlaylist,
  listCloudPlaylists,
  sendCloudPlaylistToSession,
} from "./cloud-playlists";
export { uploadPlaylistToCloud } from "./cloud-upload";
export {
  confirmCloudReplace,
  dismissCloudReplace,
  requestCloudUpload,
} from "./cloud-upload-request";
export { handleSignOut, previewUser } from "./signed-in-user";
export { LoginPage } from "./login-page";
export { SignupPage } from "./signup-page";
export { SignupSuccessPage } from "./signup-success-page";
