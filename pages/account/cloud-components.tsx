// The cloud elements of the playlists screens. Each reads the account state and calls its
// operations; the screens place them.
import "./cloud.css";
import { Cloud, Download, Loader2, RefreshCw } from "lucide-preact";
import type { Playlist } from "../library/track";
import { useNavigator } from "../frame/navigator-context";
import { useLibrary } from "../screens/app/app-context";
import {
  cloudFeaturesShown,
  cloudOnlyPlaylists,
  isSynced,
  refreshCloudPlaylists,
} from "./cloud-list";
import { downloadCloudPlaylist, sendCloudPlaylistToSession } from "./cloud-playlists";
import { uploadPlaylistToCloud } from "./cloud-upload";
import { requestCloudUpload } from "./cloud-upload-request";
import { uploadProgressText } from "./cloud-upload";
import { cloudCardSummary, type CloudPlaylistRow } from "./cloud-rows";
import { handleSignOut } from "./signed-in-user";
import { raiseCloudConflict } from "./cloud-conflict";
import { newerInCloud } from "./cloud-versions";
import { useAccount } from "./account-context";

export type CloudLayout = "wide" | "compact";

/** "{n} cloud" with "Sync" (wide) or "Refresh" (compact); only for a signed-in user with a backend. */
export function CloudHeader({ layout }: { layout: CloudLayout }) {
  const account = useAccount();
  if (!cloudFeaturesShown(account)) return null;
  return (
    <div class={`cloud-header cloud-header-${layout}`}>
      <span class="cloud-count">
        <Cloud size={16} />
        {`${account.cloudPlaylists.value.length} cloud`}
      </span>
      <button
        type="button"
        class="cloud-refresh"
        // The list reports a failed fetch itself.
        onClick={() => void refreshCloudPlaylists(account)}
      >
        <RefreshCw size={14} />
        {layout === "wide" ? "Sync" : "Refresh"}
      </button>
    </div>
  );
}

/**
 * "Synced" (wide card) or "Synced to cloud" (compact card) for a saved playlist also in the cloud;
 * "newer in the cloud" once another device changed it, which opens the coach's choice.
 */
export function SyncedMark({ playlistId, layout }: { playlistId: string; layout: CloudLayout }) {
  const account = useAccount();
  if (!isSynced(account, playlistId)) return null;
  if (newerInCloud(account, playlistId)) return <NewerMark playlistId={playlistId} />;
  return (
    <span class="cloud-synced">
      <Cloud size={12} />
      {layout === "wide" ? "Synced" : "Synced to cloud"}
    </span>
  );
}

function NewerMark({ playlistId }: { playlistId: string }) {
  const account = useAccount();
  const { savedPlaylists } = useLibrary();
  const local = savedPlaylists.value.find((playlist) => playlist.id === playlistId);
  return (
    <button
      type="button"
      class="cloud-newer"
      data-cloud-newer={playlistId}
      title="Choose which copy to keep"
      // The cloud list is read again inside; a copy gone from the cloud asks nothing.
      onClick={() => void (local && raiseCloudConflict(account, local))}
    >
      <Cloud size={12} />
      newer in the cloud
    </button>
  );
}

/** "Upload to cloud" on a local card: cyan when synced, a spinner while its upload runs. */
export function CloudUploadButton({ playlist }: { playlist: { id: string; name: string } }) {
  const account = useAccount();
  const { savedPlaylists } = useLibrary();
  const synced = isSynced(account, playlist.id);
  const busy = account.uploadProgress.value.has(playlist.id);
  return (
    <button
      type="button"
      class={`cloud-upload${synced ? " cloud-upload-synced" : ""}`}
      aria-label="Upload to cloud"
      title="Upload to cloud"
      data-cloud-upload={playlist.id}
      disabled={busy}
      aria-busy={busy}
      onClick={() =>
        requestCloudUpload(account, playlist, (id) =>
          uploadPlaylistToCloud(account, savedPlaylists, id),
        )
      }
    >
      {busy ? <Loader2 size={14} class="cloud-spin" /> : <Cloud size={14} />}
    </button>
  );
}

/** "Uploading 2 of 5" on a local card while its upload runs; nothing otherwise. */
export function CloudUploadStatus({ playlistId }: { playlistId: string }) {
  const account = useAccount();
  const progress = account.uploadProgress.value.get(playlistId);
  if (!progress) return null;
  return (
    <p class="cloud-upload-status" role="status" data-cloud-upload-status={playlistId}>
      {uploadProgressText(progress)}
    </p>
  );
}

/** The wide card's upload button, shown only where uploading can work. */
export function WideCloudUploadButton(props: { playlist: { id: string; name: string } }) {
  const account = useAccount();
  if (!cloudFeaturesShown(account)) return null;
  return <CloudUploadButton {...props} />;
}

/** The rail's log-out button and "Sign Out" call this; without a backend it does nothing. */
/** Sign-out; `stopMusic` runs first, so nothing plays on behind the login page. */
export function useSignOut(stopMusic: () => void = () => {}): () => void {
  const account = useAccount();
  const navigator = useNavigator();
  return () => {
    stopMusic();
    // Sign-out ends on the login page whatever the backend answers.
    void handleSignOut(account, navigator);
  };
}

function DownloadButton({ row, layout }: { row: CloudPlaylistRow; layout: CloudLayout }) {
  const account = useAccount();
  const { playlists } = useLibrary();
  const busy = account.downloadingPlaylistId.value === row.id;
  return (
    <button
      type="button"
      class={`cloud-download cloud-download-${layout}`}
      title="Download to device"
      aria-label="Download to device"
      disabled={busy}
      // A failed download is reported where it happens.
      onClick={() => void downloadCloudPlaylist(account, playlists, row.id)}
    >
      {busy ? <Loader2 size={16} class="cloud-spin" /> : <Download size={16} />}
    </button>
  );
}

interface CardProps {
  row: CloudPlaylistRow;
  onSendToSession: (playlist: Playlist) => void;
}

function SendButton({ row, onSendToSession }: CardProps) {
  const account = useAccount();
  const { playlists } = useLibrary();
  return (
    <button
      type="button"
      class="cloud-send"
      // A failed download is reported where it happens.
      onClick={() => void sendCloudPlaylistToSession(account, playlists, row.id, onSendToSession)}
    >
      Send to Session
    </button>
  );
}

function WideCard(props: CardProps) {
  const { row } = props;
  const summary = cloudCardSummary(row);
  return (
    <article class="cloud-card cloud-card-wide" data-cloud-id={row.id}>
      <div class="cloud-card-top">
        <div class="cloud-tile">
          <Cloud size={22} />
        </div>
        <DownloadButton row={row} layout="wide" />
      </div>
      <h4 class="cloud-card-name">{row.name}</h4>
      <p class="cloud-card-meta">{`${summary.count} tracks`}</p>
      <SendButton {...props} />
    </article>
  );
}

function CompactCard(props: CardProps) {
  const { row } = props;
  const summary = cloudCardSummary(row);
  return (
    <article class="cloud-card cloud-card-compact" data-cloud-id={row.id}>
      <h4 class="cloud-card-name">{row.name}</h4>
      <p class="cloud-card-meta">
        {`${summary.count} tracks`}
        <span class="cloud-card-bar">|</span>
        {summary.totalDuration}
      </p>
      <ol class="cloud-card-tracks">
        {summary.firstTracks.map((track, at) => (
          <li key={`${at}-${track.id}`}>
            <span class="cloud-card-track-title">{`${at + 1}. ${track.title}`}</span>
            <span class="cloud-card-track-time">{track.duration}</span>
          </li>
        ))}
      </ol>
      {summary.more > 0 ? <p class="cloud-card-more">{`+${summary.more} more tracks`}</p> : null}
      <div class="cloud-card-actions">
        <SendButton {...props} />
        <DownloadButton row={row} layout="compact" />
      </div>
    </article>
  );
}

/**
 * "Cloud Playlists": one card per cloud playlist not among the saved playlists. "Send to Session"
 * downloads the playlist first, then hands it to `onSendToSession` to raise the confirmation.
 */
export function CloudPlaylistsSection({
  layout,
  onSendToSession,
}: {
  layout: CloudLayout;
  onSendToSession: (playlist: Playlist) => void;
}) {
  const account = useAccount();
  const rows = cloudOnlyPlaylists(account, useLibrary().savedPlaylists.value);
  if (rows.length === 0) return null;
  const Card = layout === "wide" ? WideCard : CompactCard;
  return (
    <section class={`cloud-section cloud-section-${layout}`}>
      <h3 class="cloud-section-heading">
        <Cloud size={16} />
        Cloud Playlists
      </h3>
      <div class="cloud-grid">
        {rows.map((row) => (
          <Card key={row.id} row={row} onSendToSession={onSendToSession} />
        ))}
      </div>
    </section>
  );
}
