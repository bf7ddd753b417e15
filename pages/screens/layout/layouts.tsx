// The two layouts of the main screen.
import { CompactNowPlaying } from "../compact/compact-now-playing";
import { UpNextPanel } from "../compact/up-next-panel";
import { PlaylistsPanel } from "../library/playlists-panel";
import { UploadPanel } from "../library/upload-panel";
import { UploadedTracks } from "../library/uploaded-tracks";
import { NowPlayingCard } from "../now-playing/now-playing-card";
import { PlaylistsPage, PlaylistsSection } from "../playlists/playlists-page";
import { QueueColumn } from "../queue/queue-column";
import { SessionCard } from "../session/session-card";
import { SettingsPage, SettingsPanel } from "../settings/settings-view";
import { NavRail, TabStrip } from "./navigation";
import { useScreens } from "../app/app-context";

export function WideLayout() {
  const screens = useScreens();
  const { layout } = screens.viewport;
  const { activePage } = screens.pages;
  const page = activePage.value;
  return (
    <div class="wide-layout" data-layout="wide" style={{ height: `${layout.value.mainHeight}px` }}>
      <NavRail />
      {page === "player" && (
        <>
          <section class="sidebar" aria-label="Library">
            <UploadPanel />
            <PlaylistsPanel />
            <UploadedTracks />
          </section>
          <QueueColumn />
          <div class="right-column">
            <NowPlayingCard />
            <SessionCard />
          </div>
        </>
      )}
      {page === "playlists" && <PlaylistsPage />}
      {page === "settings" && <SettingsPage />}
    </div>
  );
}

export function CompactLayout() {
  const screens = useScreens();
  const { layout } = screens.viewport;
  const { compactSection } = screens.pages;
  const height = `${layout.value.mainHeight}px`;
  const section = compactSection.value;
  return (
    <div class="compact-layout" data-layout="compact" style={{ height }}>
      <TabStrip />
      <div class="compact-section" data-section={section}>
        {section === "nowplaying" && (
          <>
            <CompactNowPlaying />
            <UpNextPanel />
          </>
        )}
        {section === "playlists" && <PlaylistsSection />}
        {section === "settings" && <SettingsPanel />}
      </div>
    </div>
  );
}
