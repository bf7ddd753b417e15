import { signal } from "@preact/signals-core";
import { describe, expect, it } from "vitest";
import type { Progress, SessionState } from "../playback/session/session-snapshot";
import { wantsAwake, watchAwake, type AwakeEngine } from "./awake";

const progress: Progress = { round: 1, secondPlay: false };
const pending = { kind: "next", track: null, index: 1 } as const;
const sessions: Record<string, SessionState> = {
  idle: { kind: "idle" },
  starting: { kind: "starting", ...progress },
  leadIn: { kind: "leadIn", pending, ...progress },
  playing: { kind: "playing", ...progress },
  paused: { kind: "paused", ...progress },
  gap: { kind: "gap", pending, ...progress },
  cued: { kind: "cued", leadInDue: false, ...progress },
  complete: { kind: "complete" },
};

describe("wantsAwake", () => {
  it.each([
    ["idle", false, false, false],
    ["paused", false, false, false],
    ["complete", false, false, false],
    ["starting", false, false, true],
    ["leadIn", false, true, true],
    ["playing", true, false, true],
    ["gap", false, true, true],
    // Waiting for the coach's Go: the Coach View must stay on the wall.
    ["cued", false, false, true],
    // A track heard outside a session keeps the computer awake while it sounds.
    ["idle", true, false, true],
    ["paused", true, false, true],
  ])("%s, playing %s, counting down %s: %s", (kind, isPlaying, countdownActive, awake) => {
    expect(wantsAwake({ isPlaying, countdownActive, session: sessions[kind]! })).toBe(awake);
  });

  it("reads the session behind a preview", () => {
    const preview = { kind: "preview", behind: sessions.playing! } as SessionState;
    expect(wantsAwake({ isPlaying: false, countdownActive: false, session: preview })).toBe(true);
    const idle = { kind: "preview", behind: sessions.paused! } as SessionState;
    expect(wantsAwake({ isPlaying: false, countdownActive: false, session: idle })).toBe(false);
  });
});

function fakeEngine() {
  const isPlaying = signal(false);
  const countdownActive = signal(false);
  const session = signal<SessionState>(sessions.idle!);
  let fades = 0;
  const engine: AwakeEngine = {
    state: { isPlaying, countdownActive, session },
    fadeAndPause: () => {
      fades += 1;
    },
  };
  return { engine, isPlaying, countdownActive, session, fades: () => fades };
}

describe("watchAwake", () => {
  it("says on once a session runs and off once it pauses, each change once", () => {
    const f = fakeEngine();
    const posted: string[] = [];
    const watch = watchAwake(f.engine, (word) => posted.push(word));
    f.session.value = sessions.starting!;
    f.session.value = sessions.playing!;
    f.isPlaying.value = true;
    f.isPlaying.value = false;
    f.session.value = sessions.paused!;
    f.session.value = sessions.gap!;
    f.session.value = sessions.complete!;
    expect(posted).toEqual(["off", "on", "off", "on", "off"]);
    watch.stop();
  });

  it.each([
    ["music plays", { isPlaying: true, countdownActive: false }, 1],
    ["a gap counts down", { isPlaying: false, countdownActive: true }, 1],
    ["nothing sounds", { isPlaying: false, countdownActive: false }, 0],
  ])("a sleep while %s fades and pauses %i time(s)", (_, facts, fades) => {
    const f = fakeEngine();
    f.isPlaying.value = facts.isPlaying;
    f.countdownActive.value = facts.countdownActive;
    const watch = watchAwake(f.engine, null);
    watch.receive("sleep");
    expect(f.fades()).toBe(fades);
    f.isPlaying.value = false;
    f.countdownActive.value = false;
    watch.receive("wake");
    // Only a session the sleep paused is said to have been paused by it.
    expect(watch.slept.value).toBe(fades > 0);
    watch.stop();
  });

  it("keeps the notice until the music plays again or the coach dismisses it", () => {
    const f = fakeEngine();
    f.isPlaying.value = true;
    const watch = watchAwake(f.engine, null);
    watch.receive("sleep");
    f.isPlaying.value = false;
    watch.receive("wake");
    expect(watch.slept.value).toBe(true);
    f.session.value = sessions.paused!;
    expect(watch.slept.value).toBe(true);
    f.isPlaying.value = true;
    expect(watch.slept.value).toBe(false);
    watch.receive("sleep");
    watch.receive("wake");
    watch.dismiss();
    expect(watch.slept.value).toBe(false);
    // A second wake says nothing new.
    watch.receive("wake");
    expect(watch.slept.value).toBe(false);
    watch.stop();
  });

  it.each([["other"], [42], [null]])("ignores the shell word %j", (word) => {
    const f = fakeEngine();
    f.isPlaying.value = true;
    const watch = watchAwake(f.engine, null);
    watch.receive(word);
    expect(f.fades()).toBe(0);
    watch.stop();
  });
});
