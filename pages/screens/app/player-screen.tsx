// The player page: started in the window once it exists, never while the page is prerendered.
import "../ui/ui.css";
import "../layout/layout.css";
import "../library/library.css";
import "../now-playing/now-playing.css";
import "../compact/compact.css";
import "../playlists/playlists.css";
import "../settings/settings.css";
import "../bottom-bar/bottom-bar.css";
import "../dialogs/dialogs.css";
// Signal reads in the components below redraw them when the signals change.
import "@preact/signals";
import { useEffect, useState } from "preact/hooks";
import { BottomBar } from "../bottom-bar/bottom-bar";
import { DialogLayer } from "../dialogs/dialog-layer";
import { QuitWhileStoringDialog } from "../dialogs/quit-dialog";
import { CompactLayout, WideLayout } from "../layout/layouts";
import { ImportNotice } from "../ui/import-notice";
import { KeyHint } from "../ui/key-hint";
import { NotSavedNotice } from "../ui/not-saved-notice";
import { UndoBar } from "../ui/undo-bar";
import { AccountContext } from "../../account";
import { afterFirstFrame } from "./after-first-frame";
import { LibraryContext, PlayerCoreContext, ScreenStoresContext } from "./app-context";
import { startPlayerApp, type PlayerApp } from "./player-app";

function Screens({ app }: { app: PlayerApp }) {
  return (
    <>
      {app.screens.viewport.layout.value.wide ? <WideLayout /> : <CompactLayout />}
      <BottomBar />
      <NotSavedNotice />
      <ImportNotice />
      <UndoBar />
      <DialogLayer />
      <QuitWhileStoringDialog quit={app.quit} />
      <KeyHint hint={app.keys.hint} />
    </>
  );
}

export function PlayerScreen() {
  const [app, setApp] = useState<PlayerApp | null>(null);
  const [glowing, setGlowing] = useState(false);
  useEffect(() => {
    const started = startPlayerApp(new Audio(), window);
    setApp(started);
    // The glows' first drawing is slow; the screens come first.
    const cancelGlows = afterFirstFrame(window, () => setGlowing(true));
    return () => {
      cancelGlows();
      started.dispose();
    };
  }, []);
  return (
    <main class={glowing ? "player-root is-glowing" : "player-root"}>
      <div class="glow glow-pink" aria-hidden="true" />
      <div class="glow glow-orange" aria-hidden="true" />
      <h1 class="visually-hidden">RIVO Player</h1>
      {app && (
        <LibraryContext.Provider value={app.library}>
          <PlayerCoreContext.Provider value={app.core}>
            <ScreenStoresContext.Provider value={app.screens}>
              <AccountContext.Provider value={app.account}>
                <Screens app={app} />
              </AccountContext.Provider>
            </ScreenStoresContext.Provider>
          </PlayerCoreContext.Provider>
        </LibraryContext.Provider>
      )}
    </main>
  );
}
