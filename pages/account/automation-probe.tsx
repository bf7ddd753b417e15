// What the end-to-end tests drive in the test build: the player page's account start-up and the
// cloud elements, mounted in a panel of their own until the playlists screen hosts them.
import { render } from "preact";
import { createLocalDatabase } from "../library/database";
import { createLibrary, type Library } from "../library/library";
import { routineFields } from "../library/routine";
import type { Playlist } from "../library/track";
import { LibraryContext } from "../screens/app/app-context";
import { createAccount, type Account } from "./account";
import { AccountContext } from "./account-context";
import { sharedClient } from "./client";
import {
  CloudHeader,
  CloudPlaylistsSection,
  CloudUploadButton,
  SyncedMark,
  useSignOut,
} from "./cloud-components";
import { deleteCloudPlaylist } from "./cloud-delete";
import { downloadCloudPlaylist } from "./cloud-playlists";
import { uploadPlaylistToCloud } from "./cloud-upload";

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
  const ownAccount = createAccount({ client: sharedClient });
  const player = window as unknown as { rivoLibrary?: Library; rivoPlayerAccount?: Account };
  const lib = () => player.rivoLibrary ?? own;
  // The player's own account while the player page runs, as its screens show it; chosen once, at
  // the probe's start, so a player that starts later does not swap it under the test.
  let chosen: Account | null = null;
  const acc = () => (chosen ??= player.rivoPlayerAccount ?? ownAccount);
  let stop: (() => void) | null = null;
  const raised: string[][] = [];
  return {
    start() {
      stop ??= acc().start();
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
          <AccountContext.Provider value={acc()}>
            <ProbePanel
              library={lib()}
              onSend={(playlist) => raised.push(playlist.tracks.map((t) => t.id))}
            />
          </AccountContext.Provider>
        </LibraryContext.Provider>,
        host,
      );
    },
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
