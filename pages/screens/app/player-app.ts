// Starts everything the player page owns, in the page's own window, and stops it again.
import { effect, untracked } from "@preact/signals-core";
import {
  createAccount,
  deleteCloudPlaylist,
  isSynced,
  sharedClient,
  type Account,
} from "../../account";
import { createFileMeasures, measuringWorkers, poolMeasure } from "../../library/analysis-browser";
import { startAnalysisSync } from "../../library/analysis-sync";
import { createLocalDatabase, DATABASE_NAME } from "../../library/database";
import { workerPieceWriter } from "../../library/piece-writer";
import { createLibrary, type Library } from "../../library/library";
import { createTrackAnalyser } from "../../library/track-analyser";
import type { PlaybackElement } from "../../playback/engine";
import { existingBooster } from "../../playback/element/booster";
import { startMediaBridge } from "../../playback/inputs/media-bridge";
import { startRemoteBridge } from "../../playback/inputs/remote-bridge";
import { createPlayerCore, type PlayerCore } from "../../playback/player-core";
import {
  createSessionKeys,
  listenForSessionKeys,
  type SessionKeys,
} from "../../playback/inputs/session-keys";
import { listenForSpaceKey } from "../../playback/inputs/space-key";
import { dialogOpen, listenForDialogKeys } from "../dialogs/dialog-keys";
import { keepFocus } from "./focus-keeper";
import {
  keepPreferences,
  localPreferenceStorage,
  readPreferences,
  restoreScreen,
} from "./kept-preferences";
import { createScreenStores, type ScreenStores } from "./screen-stores";
import type { FullscreenDocument } from "../coach/fullscreen-mode";
import { guardWindowDrops } from "../library/drop-zone";
import { listenForDesktopDrops } from "../library/desktop-drops";
import { keepAwakeWhileRunning } from "../session/wake-lock";
import { AUTOMATION_BUILD, exposeForAutomation } from "../../desktop/automation-hooks";
import { shellQuitPort } from "../../desktop/quit-shell";
import { createQuitWhileStoring, type QuitWhileStoring } from "../../library/quit-while-storing";
import { startAwakeBridge } from "../../desktop/awake";
import { startSoundOutputs } from "../../desktop/sound-output";

export interface PlayerApp {
  library: Library;
  /** A quit asked for while audio is being stored, waiting for it. */
  quit: QuitWhileStoring;
  core: PlayerCore;
  keys: SessionKeys;
  screens: ScreenStores;
  account: Account;
  dispose(): void;
}

/** What the music plays at and what was measured, for the automation build's tests. */
function levellingOf(element: PlaybackElement, core: PlayerCore): () => unknown {
  return () => ({
    elementVolume: element.volume,
    boost: existingBooster(element)?.gain ?? 1,
    gainDb: core.engine.state.levelGainDb.value,
    analysed: Object.fromEntries(
      [...core.analyser.results.value].map(([id, analysis]) => [id, analysis.loudnessLufs]),
    ),
  });
}

export function startPlayerApp(element: PlaybackElement, win: Window): PlayerApp {
  const stops: Array<() => void> = [];
  const workers = measuringWorkers(win.navigator.hardwareConcurrency);
  const analyser = createTrackAnalyser({
    measure: poolMeasure(createFileMeasures(workers)),
    concurrency: workers,
  });
  const storage = localPreferenceStorage(win);
  const kept = readPreferences(storage);
  const library = createLibrary({
    database: createLocalDatabase({ pieceWriter: workerPieceWriter(DATABASE_NAME) }),
  });
  const core = createPlayerCore({
    element,
    library,
    settings: kept.settings,
    volume: kept.volume,
    analyser,
  });
  const account = createAccount({ client: sharedClient });
  const screens = createScreenStores({
    fullscreen: win.document as FullscreenDocument,
    shell: win,
    cloud: {
      isSynced: (id) => isSynced(account, id),
      deleteFromCloud: (id, name) => deleteCloudPlaylist(account, id, name),
    },
  });
  restoreScreen(kept, screens.pages);
  stops.push(() => screens.dispose());
  stops.push(() => core.dispose());
  stops.push(library.start());
  const quit = createQuitWhileStoring(library.database, shellQuitPort(win));
  stops.push(() => quit.dispose());
  stops.push(startAnalysisSync(library, analyser));
  stops.push(keepPreferences(storage, core, screens.pages, screens.savedSettings));
  // A countdown's next track and a playlist awaiting "Yes, Replace" must still play when they do.
  stops.push(
    library.urls.holdTrackUrls(() => [
      core.engine.state.pendingStep.value?.track,
      ...(screens.playlistDialogs.replaceRequest.value?.tracks ?? []),
    ]),
  );
  stops.push(listenForSpaceKey(win, core.router, () => dialogOpen(win.document)));
  const keys = createSessionKeys({
    engine: core.engine,
    router: core.router,
    toggleCoachView: () =>
      screens.coach.shown.peek() ? screens.coach.close() : screens.coach.open(),
    dialogOpen: () => dialogOpen(win.document),
  });
  stops.push(listenForSessionKeys(win, keys));
  stops.push(
    listenForDialogKeys(win, {
      sounding: () => core.engine.state.isPlaying.value || core.engine.state.countdownActive.value,
      stop: () => void core.engine.send({ type: "panicStop" }),
    }),
  );
  stops.push(startMediaBridge(core, win));
  stops.push(startRemoteBridge(core, win));
  stops.push(
    startAwakeBridge(
      {
        state: core.engine.state,
        fadeAndPause: () => void core.engine.send({ type: "panicStop" }),
      },
      win,
      screens.awakeWatch,
    ),
  );
  stops.push(startSoundOutputs(win, storage, screens.soundOutputs));
  stops.push(screens.viewport.watch(win));
  stops.push(keepFocus(win));
  // Widening mirrors the tab once, as the layout turns wide; later page presses are the coach's.
  let wasWide: boolean | null = null;
  stops.push(
    effect(() => {
      const wide = screens.viewport.layout.value.wide;
      if (!wide) screens.pages.followNarrowLayout();
      else if (wasWide !== true) untracked(screens.pages.followWideLayout);
      wasWide = wide;
    }),
  );
  stops.push(guardWindowDrops(win));
  stops.push(
    listenForDesktopDrops(
      win,
      {
        player: (drop) => library.imports.importPlayerDrop(drop),
        playlists: (drop) => library.imports.importPlaylistsDrop(drop),
      },
      screens.desktopDrags,
    ),
  );
  stops.push(keepAwakeWhileRunning(win, core.engine.state.sessionActive));
  stops.push(account.start());
  if (AUTOMATION_BUILD) {
    // The account's test hooks read and change the player's own playlists.
    stops.push(exposeForAutomation(win, "rivoLevelling", levellingOf(element, core)));
    stops.push(exposeForAutomation(win, "rivoLibrary", library));
    stops.push(exposeForAutomation(win, "rivoPlayerAccount", account));
  }
  return {
    library,
    quit,
    core,
    keys,
    screens,
    account,
    dispose() {
      for (const stop of stops.reverse()) stop();
    },
  };
}
