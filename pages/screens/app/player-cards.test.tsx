// The wide cards rendered over a real player core: the words a coach reads in each state.
import { renderToString } from "preact-render-to-string";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { Track } from "../../library/track";
import {
  hideTracks,
  stepTo,
  makeTracks,
  setupPlayback,
  type PlaybackHarness,
} from "../../testing/playback-fakes";
import { CoachView } from "../coach/coach-view";
import { UploadedTracks } from "../library/uploaded-tracks";
import { NowPlayingCard } from "../now-playing/now-playing-card";
import { SessionCard } from "../session/session-card";
import { LibraryContext, PlayerCoreContext, ScreenStoresContext } from "./app-context";
import { createScreenStores, type ScreenStores } from "./screen-stores";

let player: PlaybackHarness;
let screens: ScreenStores;

beforeEach(() => {
  player = setupPlayback();
  screens = createScreenStores({ fullscreen: null, shell: new EventTarget() });
});

afterEach(() => {
  screens.dispose();
  player.dispose();
});

const render = (node: preact.VNode) =>
  renderToString(
    <LibraryContext.Provider value={player.library}>
      <PlayerCoreContext.Provider value={player.core}>
        <ScreenStoresContext.Provider value={screens}>{node}</ScreenStoresContext.Provider>
      </PlayerCoreContext.Provider>
    </LibraryContext.Provider>,
  );

const text = (html: string) => html.replace(/<[^>]+>/g, " ").replace(/\s+/g, " ");

describe("now-playing card", () => {
  it("reads what the current track is doing: stopped before a start, paused after a pause", async () => {
    player.store.setQueue(makeTracks("ab"));
    expect(player.state.isPlaying.value).toBe(false);
    expect(text(render(<NowPlayingCard />))).toContain("Title a Stopped");
    await player.engine.send({ type: "start" });
    await player.engine.send({ type: "pause" });
    expect(text(render(<NowPlayingCard />))).toContain("Title a Paused");
  });

  it("invites an upload without a track", () => {
    expect(text(render(<NowPlayingCard />))).toContain("No Track Selected Upload tracks to begin");
  });

  it("shows the completion cover with the queue's length", async () => {
    player.store.setQueue(makeTracks("abc"));
    player.core.settings.setGap(0);
    await player.engine.send({ type: "start" });
    for (let play = 0; play < 3; play++) {
      player.element.end();
      await new Promise((settle) => setTimeout(settle, 0));
    }
    expect(player.state.sessionComplete.value).toBe(true);
    expect(text(render(<NowPlayingCard />))).toContain("SESSION COMPLETE 3 tracks completed");
  });
});

describe("session card", () => {
  it("counts progress among the active tracks", async () => {
    const tracks = makeTracks("abcde", 60);
    player.store.setQueue(tracks);
    hideTracks(player, ["a", "b", "c"]);
    await stepTo(player, 3);
    await player.engine.send({ type: "start" });
    await player.engine.send({ type: "pause" });
    const shown = text(render(<SessionCard />));
    expect(shown).toContain("2 tracks • 2:00 total (3 hidden)");
    expect(shown).toContain("In Progress");
    expect(shown).toContain("0 of 2 completed");
  });

  it("asks to press play while ready", () => {
    player.store.setQueue(makeTracks("a"));
    expect(text(render(<SessionCard />))).toContain("1 track • 1:00 total");
    expect(text(render(<SessionCard />))).toContain("Press play to start your session");
  });
});

describe("names from outside", () => {
  it("are shown as text, never as markup", async () => {
    const [track] = makeTracks("x");
    const marked: Track = { ...track!, title: '<img src=x onerror="alert(1)">' };
    player.library.importList.value = [marked];
    await player.engine.send({ type: "playTrack", track: marked, inQueue: false });
    const html = render(<UploadedTracks />) + render(<NowPlayingCard />);
    expect(html).not.toContain("<img");
    expect(html).toContain("&lt;img");
  });
});

describe("a gap on screen", () => {
  it.each([
    { shown: true, clock: "7", cover: true },
    { shown: false, clock: "00:00", cover: false },
  ])("Show Countdown Timer $shown: clock $clock, cover $cover", async ({ shown, clock, cover }) => {
    player.store.setQueue(makeTracks("ab"));
    if (!shown) player.core.settings.toggleSetting("showCountdown");
    player.core.settings.setGap(7);
    await player.engine.send({ type: "start" });
    player.element.end();
    expect(player.state.countdownRemaining.value).toBe(7);
    screens.coach.open();
    try {
      const card = render(<NowPlayingCard />);
      expect(card.match(/data-text="big-clock"[^>]*>([^<]*)</)?.[1]).toBe(clock);
      const coach = render(<CoachView />);
      expect(coach.includes("data-coach-cover")).toBe(cover);
      expect(coach.includes("Next Track In")).toBe(cover);
    } finally {
      screens.coach.close();
    }
  });
});
