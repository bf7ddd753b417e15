// What the end-to-end tests drive in the test build: the player page's account start-up and the
// cloud elements, mounted in a panel of their own until the playlists screen hosts them.
import { render } from "preact";
import { createLocalDatabase } from "../library/database";
import { createLibrary, type Library } from "../library/library";
import { routineFields } from "../library/routine";
import type { Playlist } from "../library/track";
import { LibraryContext } from "../screens/app/app-context";
import { startAccount } from "./account";
import { cloudPlaylists } from "./cloud-list";
import {
  CloudHeader,
  CloudPlaylistsSection,
  CloudUploadButton,
  SyncedMark,
  useSignOut,
} from "./cloud-components";
import { deleteCloudPlaylist } from "./cloud-delete";
import { cloudNotices } from "./cloud-notices";
import { downloadCloudPlaylist, downloadingPlaylistId } from "./cloud-playlists";
import { uploadPlaylistToCloud, uploadProgress } from "./cloud-upload";
import { signedInUser } from "./signed-in-user";

function SignOutButton() {
  const signOut = useSignOut();
  return (
    <button type="button" id="probe-sign-out" onClick={signOut}>
      Sign Out
    </button>
  );
}

function ProbePanel({
  library,
  onSend,
}: {
  library: Library;
  onSend: (playlist: Playlist) => void;
}) {
  return (
    <div>
      <CloudHeader layout="wide" />
      <CloudHeader layout="compact" />
      <ul id="probe-local">
        {library.savedPlaylists.value.map((playlist) => (
          <li key={playlist.id} data-local-id={playlist.id}>
            <span class="probe-name">{playlist.name}</span>
            <SyncedMark playlistId={playlist.id} layout="wide" />
            <SyncedMark playlistId={playlist.id} layout="compact" />
            <CloudUploadButton playlist={playlist} />
          </li>
        ))}
      </ul>
      <div id="probe-wide">
        <CloudPlaylistsSection layout="wide" onSendToSession={onSend} />
      </div>
      <div id="probe-compact">
        <CloudPlaylistsSection layout="compact" onSendToSession={onSend} />
      </div>
      <SignOutButton />
    </div>
  );
}

export function createAutomationProbe() {
  // The player's own library while the player page runs; the login pages keep no playlists of
  // their own, so a library in memory stands in for it there.
  const own = createLibrary({ database: createLocalDatabase() });
  const lib = () => (window as unknown as { rivoLibrary?: Library }).rivoLibrary ?? own;
  let stop: (() => void) | null = null;
  const raised: string[][] = [];
  return {
    start() {
      stop ??= startAccount();
    },
    stop() {
      stop?.();
      stop = null;
    },
    mount() {
      const host = document.createElement("div");
      host.id = "account-probe";
      host.style.cssText =
        "position:fixed;inset:0;z-index:100;overflow:auto;padding:16px;background:#050814";
      document.body.append(host);
      render(
        <LibraryContext.Provider value={lib()}>
          <ProbePanel
            library={lib()}
            onSend={(playlist) => raised.push(playlist.tracks.map((t) => t.id))}
          />
        </LibraryContext.Provider>,
        host,
      );
    },
    addLocal(id: string, name: string) {
      lib().playlists.upsertPlaylist({ id, name, tracks: [] });
    },
    download: (id: string) => downloadCloudPlaylist(lib().playlists, id),
    /** Straight up, without the replace confirmation; resolves to { ok } or { ok, reason }. */
    upload: (id: string) => uploadPlaylistToCloud(lib().savedPlaylists, id),
    /** The cloud copy only; the saved playlist stays. */
    deleteCloud: (id: string) => deleteCloudPlaylist(id),
    state() {
      return {
        signedIn: signedInUser.value !== null,
        cloud: cloudPlaylists.value.map((row) => row.name),
        downloading: downloadingPlaylistId.value,
        uploading: [...uploadProgress.value.keys()],
        notices: cloudNotices.value,
        raised,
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
