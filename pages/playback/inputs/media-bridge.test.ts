import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeShellRelay, type FakeRelay } from "../../testing/fake-shell-relay";
import {
  makeTrack,
  makeTracks,
  openDialogNames,
  setupPlayback,
  type PlaybackHarness,
} from "../../testing/playback-fakes";
import {
  MEDIA_COMMANDS,
  commandIntent,
  mediaState,
  sameMediaState,
  shellPost,
  startMediaBridge,
  type MediaCommand,
  type MediaFacts,
  type MediaState,
} from "./media-bridge";

const [A, B, C] = makeTracks("ABC", 90);

function facts(change: Partial<MediaFacts> = {}): MediaFacts {
  return {
    isPlaying: false,
    sessionActive: false,
    currentTrack: A!,
    elementDuration: 0,
    positionSeconds: 0,
    volumePercent: 80,
    muted: false,
    queue: [A!, B!, C!],
    hiddenTrackIds: new Set(),
    currentIndex: 0,
    ...change,
  };
}

describe("mediaState", () => {
  it.each<{ what: string; facts: Partial<MediaFacts>; expected: Partial<MediaState> }>([
    {
      what: "nothing queued",
      facts: { currentTrack: null, queue: [] },
      expected: { status: "Stopped", trackId: "", title: "", canPlay: false, canPause: false },
    },
    {
      what: "a track waits at the start",
      facts: {},
      expected: { status: "Paused", trackId: "A", canPlay: true, canNext: true, canPrevious: true },
    },
    { what: "music plays", facts: { isPlaying: true }, expected: { status: "Playing" } },
    {
      what: "a paused session whose current track was hidden away",
      facts: { currentTrack: null, sessionActive: true },
      expected: { status: "Paused", canPlay: true, canNext: false, canPrevious: false },
    },
    {
      what: "the last track",
      facts: { currentTrack: C!, currentIndex: 2 },
      expected: { canNext: false, canPrevious: true },
    },
    {
      what: "only hidden tracks follow",
      facts: { hiddenTrackIds: new Set(["B", "C"]) },
      expected: { canNext: false },
    },
    {
      what: "a hidden track is skipped over to a visible one",
      facts: { hiddenTrackIds: new Set(["B"]) },
      expected: { canNext: true },
    },
    {
      what: "a previewed track outside the queue",
      facts: { currentTrack: makeTrack("X", 30) },
      expected: { trackId: "X", canNext: false, canPrevious: false, lengthMs: 30000 },
    },
    { what: "length from the record", facts: {}, expected: { lengthMs: 90000 } },
    {
      what: "a record without a length takes the element's",
      facts: { currentTrack: makeTrack("Z", 0), elementDuration: 12.3456 },
      expected: { lengthMs: 12346 },
    },
    {
      what: "neither knows the length",
      facts: { currentTrack: makeTrack("Z", 0), elementDuration: Number.NaN },
      expected: { lengthMs: 0 },
    },
    { what: "muted", facts: { muted: true }, expected: { volume: 0 } },
    { what: "volume as a fraction", facts: { volumePercent: 35 }, expected: { volume: 0.35 } },
    { what: "position", facts: { positionSeconds: 4.2 }, expected: { positionMs: 4200 } },
  ])("$what", ({ facts: change, expected }) => {
    expect(mediaState(facts(change))).toMatchObject(expected);
  });

  it("titles the track as the screens do", () => {
    expect(mediaState(facts()).title).toBe(A!.title);
  });
});

describe("sameMediaState", () => {
  const base = mediaState(facts());
  it.each<[keyof MediaState, unknown, boolean]>([
    ["positionMs", 5000, true],
    ["status", "Playing", false],
    ["title", "Other", false],
    ["trackId", "B", false],
    ["lengthMs", 1, false],
    ["volume", 0.1, false],
    ["canPlay", false, false],
    ["canPause", false, false],
    ["canNext", false, false],
    ["canPrevious", false, false],
  ])("%s changed to %s: same %s", (key, value, same) => {
    expect(sameMediaState(base, { ...base, [key]: value })).toBe(same);
  });
});

describe("commandIntent", () => {
  const table: Record<MediaCommand, string> = {
    playpause: "startOrPause",
    play: "start",
    pause: "pause",
    stop: "pause",
    next: "next",
    previous: "previous",
  };
  it.each(MEDIA_COMMANDS)("%s names its intent", (command) => {
    expect(commandIntent(command).kind).toBe(table[command]);
  });
});

describe("what the shell is posted", () => {
  const state = (title: string): MediaState => ({ ...mediaState(facts()), title });
  const postThrough = (title: string): unknown[] => {
    const relay = fakeShellRelay();
    shellPost(relay.target)?.(state(title));
    return relay.called.mediaControls ?? [];
  };

  it.each([
    ["a short title, whole", "Floor – Anna", "Floor – Anna"],
    ["300 characters, whole", "x".repeat(300), "x".repeat(300)],
    ["a runaway title, cut to 300", "x".repeat(32 * 1024 * 1024), "x".repeat(300)],
    ["characters outside the BMP, never halved", "🎵".repeat(301), "🎵".repeat(300)],
  ])("%s", (_what, title, shown) => {
    const messages = postThrough(title);
    expect(messages).toEqual([state(shown)]);
  });

  it("has nothing to post to outside the player's window", () => {
    expect(shellPost(new EventTarget())).toBeNull();
  });
});

describe("the bridge over a real player core", () => {
  let h: PlaybackHarness;
  let posted: MediaState[];
  let stop: () => void;
  let relay: FakeRelay;
  const command = (word: unknown) => relay.ask("mediaCommand", word);
  const openDialogs = () => openDialogNames(h.core);

  beforeEach(() => {
    vi.useFakeTimers();
    h = setupPlayback();
    posted = [];
    relay = fakeShellRelay();
    stop = startMediaBridge(h.core, relay.target, (state) => posted.push(state));
  });

  afterEach(() => {
    stop();
    h.dispose();
    vi.useRealTimers();
  });

  it("posts once per change, not for the position moving", async () => {
    expect(posted.map((s) => s.status)).toEqual(["Stopped"]);
    h.store.setQueue(makeTracks("AB"));
    expect(posted.at(-1)).toMatchObject({ status: "Paused", trackId: "A", canNext: true });
    const count = posted.length;
    for (const second of [12, 13]) {
      h.element.currentTime = second;
      h.element.emit("timeupdate");
    }
    expect(posted.length).toBe(count);
    await h.engine.send({ type: "start" });
    expect(posted.at(-1)).toMatchObject({ status: "Playing", trackId: "A" });
  });

  it("a desktop pause during a session asks Pause Session? and leaves the music playing", async () => {
    h.store.setQueue(makeTracks("AB"));
    await h.engine.send({ type: "start" });
    expect(command("pause")).toBe("asked");
    expect(openDialogs()).toEqual(["pauseSession"]);
    expect(h.state.isPlaying.value).toBe(true);
    h.core.controls.confirm("pauseSession");
    expect(posted.at(-1)?.status).toBe("Paused");
  });

  it("a desktop next while music plays asks as the guarded skip does; idle it moves at once", async () => {
    h.store.setQueue(makeTracks("AB"));
    expect(command("next")).toBe("done");
    expect(h.store.currentTrack.value?.id).toBe("B");
    void h.engine.send({ type: "previous" });
    await h.engine.send({ type: "start" });
    expect(command("next")).toBe("asked");
    expect(openDialogs()).toEqual(["skipNext"]);
    expect(h.store.currentTrack.value?.id).toBe("A");
  });

  it("a desktop play starts the session; unknown commands do nothing", async () => {
    h.store.setQueue(makeTracks("AB"));
    expect(command("eject")).toBe("ignored");
    expect(command("pause")).toBe("ignored");
    expect(command("play")).toBe("done");
    await vi.waitFor(() => expect(h.state.isPlaying.value).toBe(true));
    expect(openDialogs()).toEqual([]);
  });

  it("stopping ends the answers and the reports", () => {
    stop();
    expect(command("pause")).toBeNull();
    const count = posted.length;
    h.store.setQueue(makeTracks("AB"));
    expect(posted.length).toBe(count);
  });
});
