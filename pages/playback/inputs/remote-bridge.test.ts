import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeShellRelay, type FakeRelay } from "../../testing/fake-shell-relay";
import {
  makeTracks,
  openDialogNames,
  setupPlayback,
  type PlaybackHarness,
} from "../../testing/playback-fakes";
import { startRemoteBridge } from "./remote-bridge";
import type { RemoteState } from "./remote-state";
import { SKIP_DELAY_MS } from "./session-controls";

describe("the remote bridge over a real player core", () => {
  let h: PlaybackHarness;
  let posted: RemoteState[];
  let stop: () => void;
  let relay: FakeRelay;
  // The shell asks with the phone's word; a command it cannot read comes as another value.
  const send = (command: unknown) => relay.ask("remoteCommand", command);
  const openDialogs = () => openDialogNames(h.core);

  beforeEach(() => {
    vi.useFakeTimers();
    h = setupPlayback();
    posted = [];
    relay = fakeShellRelay();
    stop = startRemoteBridge(h.core, relay.target, (text) =>
      posted.push(JSON.parse(text) as RemoteState),
    );
  });

  afterEach(() => {
    stop();
    h.dispose();
    vi.useRealTimers();
  });

  it("publishes at each change, with what plays next from the session's own view", async () => {
    expect(posted.map((s) => s.status)).toEqual(["stopped"]);
    h.store.setQueue(makeTracks("AB"));
    expect(posted.at(-1)).toMatchObject({
      status: "paused",
      title: "Title A",
      routine: 1,
      routines: 2,
      next: { title: "Title B", routine: 2 },
    });
    const count = posted.length;
    h.store.setQueue(makeTracks("AB"));
    expect(posted.length).toBe(count);
    await h.engine.send({ type: "start" });
    expect(posted.at(-1)).toMatchObject({ status: "playing", title: "Title A" });
  });

  it("a phone's pause while a routine plays pauses at once, with no dialog on the laptop", async () => {
    h.store.setQueue(makeTracks("AB"));
    expect(send("start")).toBe("done");
    await vi.waitFor(() => expect(h.state.isPlaying.value).toBe(true));
    expect(send("pause")).toBe("done");
    expect(openDialogs()).toEqual([]);
    await vi.waitFor(() => expect(h.state.isPlaying.value).toBe(false));
    expect(posted.at(-1)?.status).toBe("paused");
  });

  it("a phone's skip while a routine plays moves on without asking the laptop", async () => {
    h.store.setQueue(makeTracks("AB"));
    await h.engine.send({ type: "start" });
    expect(send("next")).toBe("done");
    expect(openDialogs()).toEqual([]);
    await vi.advanceTimersByTimeAsync(SKIP_DELAY_MS);
    expect(h.store.currentTrack.value?.id).toBe("B");
  });

  it.each([
    ["an unknown command", "eject"],
    ["a pause while nothing plays", "pause"],
    ["not a word at all", { command: "pause" }],
  ])("ignores %s", (_what, command) => {
    h.store.setQueue(makeTracks("AB"));
    expect(send(command)).toBe("ignored");
    expect(h.state.isPlaying.value).toBe(false);
    expect(openDialogs()).toEqual([]);
  });

  it("Stop All while a routine plays stops the sound", async () => {
    h.store.setQueue(makeTracks("AB"));
    await h.engine.send({ type: "start" });
    expect(send("stopAll")).toBe("done");
    await vi.advanceTimersByTimeAsync(2000);
    expect(h.state.isPlaying.value).toBe(false);
  });

  it("stopping ends the answers and the publishing", () => {
    stop();
    expect(send("pause")).toBeNull();
    const count = posted.length;
    h.store.setQueue(makeTracks("AB"));
    expect(posted.length).toBe(count);
  });
});
