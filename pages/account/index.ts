// What the player screens use of accounts and the cloud.
export { startAccount } from "./account";
export { sharedClient, isBackendConfigured } from "./client";
export {
  cloudFeaturesShown,
  cloudOnlyPlaylists,
  cloudPlaylists,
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
export { cloudNotices, dismissCloudNotices } from "./cloud-notices";
export {
  downloadCloudPlaylist,
  downloadingPlaylistId,
  listCloudPlaylists,
  sendCloudPlaylistToSession,
} from "./cloud-playlists";
export { uploadPlaylistToCloud } from "./cloud-upload";
export {
  confirmCloudReplace,
  dismissCloudReplace,
  requestCloudUpload,
  uploadReplaceRequest,
} from "./cloud-upload-request";
export { handleSignOut, previewUser, signedInUser } from "./signed-in-user";
export { LoginPage } from "./login-page";
export { SignupPage } from "./signup-page";
export { SignupSuccessPage } from "./signup-success-page";
