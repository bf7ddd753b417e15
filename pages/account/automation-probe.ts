// What the end-to-end tests read and set up in the test build, on the player page: its saved
// playlists as records, its account's state, and the account operations a screen offers no door
// to (another coach's playlist to delete). The screens themselves are driven through X.
import type { Library } from "../library/library";
import { routineFields } from "../library/routine";
import type { Account } from "./account";
import { deleteCloudPlaylist } from "./cloud-delete";
import { downloadCloudPlaylist } from "./cloud-playlists";
import { uploadPlaylistToCloud } from "./cloud-upload";

interface PlayerHooks {
  rivoLibrary?: Library;
  rivoPlayerAccount?: Account;
}

function playerPage(): Required<PlayerHooks> {
  const { rivoLibrary, rivoPlayerAccount } = window as unknown as PlayerHooks;
  if (!rivoLibrary || !rivoPlayerAccount) throw new Error("the player page is not open");
  return { rivoLibrary, rivoPlayerAccount };
}

export function createAutomationProbe() {
  const lib = () => playerPage().rivoLibrary;
  const acc = () => playerPage().rivoPlayerAccount;
  return {
    addLocal(id: string, name: string) {
      lib().playlists.upsertPlaylist({ id, name, tracks: [] });
    },
    download: (id: string) => downloadCloudPlaylist(acc(), lib().playlists, id),
    /** Straight up, without the replace confirmation; resolves to { ok } or { ok, reason }. */
    upload: (id: string) => uploadPlaylistToCloud(acc(), lib().savedPlaylists, id),
    /** The cloud copy only; the saved playlist stays. */
    deleteCloud: (id: string) => deleteCloudPlaylist(acc(), id),
    state() {
      const { signedInUser, cloudPlaylists, downloadingPlaylistId, uploadProgress, cloudNotices } =
        acc();
      return {
        signedIn: signedInUser.value !== null,
        cloud: cloudPlaylists.value.map((row) => row.name),
        downloading: downloadingPlaylistId.value,
        uploading: [...uploadProgress.value.keys()],
        notices: cloudNotices.value,
        saved: lib().savedPlaylists.value.map((playlist) => ({
          id: playlist.id,
          name: playlist.name,
          tracks: playlist.tracks.map((track) => ({
            id: track.id,
            fileName: track.fileName,
            type: track.file.type,
            size: track.file.size,
            sub: track.sub,
            url: track.url.startsWith("blob:"),
            routine: routineFields(track),
          })),
        })),
      };
    },
  };
}
