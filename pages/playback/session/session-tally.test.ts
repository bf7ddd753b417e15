import { describe, expect, it, vi } from "vitest";
import { playbackPerTest, loadQueue } from "../../testing/playback-per-test";
import type { PlaybackHarness } from "../../testing/playback-fakes";
import type { SessionEvent, SessionState } from "./session-snapshot";
import {
  EMPTY_TALLY,
  playedSeconds,
  tallyClock,
  tallyEvent,
  type SessionTally,
} from "./session-tally";

const playing: SessionState = { kind: "playing", round: 1, secondPlay: false };
const paused: SessionState = { kind: "paused", round: 1, secondPlay: false };
const idle: SessionState = { kind: "idle" };
const starting: SessionState = { kind: "starting", round: 1, secondPlay: false };
const gap: SessionState = {
  kind: "gap",
  round: 1,
  secondPlay: false,
  pending: { kind: "next", track: null, index: 1 },
};
const counted: SessionTally = { plays: 3, skips: 1, playedMs: 9000, since: null };

describe("the tally of a session's plays", () => {
  it.each<[string, SessionEvent, SessionState, SessionState, Partial<SessionTally>]>([
    ["a play that ran to its end", { type: "ended" }, playing, gap, { plays: 4 }],
    ["a play that reached its end point", { type: "endPointReached" }, playing, gap, { plays: 4 }],
    ["a skip while playing", { type: "next" }, playing, paused, { skips: 2 }],
    ["a skip of the routine a gap leads to", { type: "next" }, gap, gap, { skips: 2 }],
    ["a routine that would not play", { type: "gaveUp", track: null! }, playing, gap, { skips: 2 }],
    ["going back is no skip", { type: "previous" }, playing, playing, {}],
    ["an end just after the element's pause", { type: "ended" }, paused, gap, { plays: 4 }],
    // The routine restarted by hand in a gap: the gap's own routine is still to come.
    ["an end during a gap", { type: "ended" }, gap, gap, {}],
    // A press on a list outside any session is not the session's.
    ["an end outside a session", { type: "ended" }, idle, idle, {}],
    ["a skip outside a session", { type: "next" }, idle, idle, {}],
    ["a new session starts from nothing", { type: "start" }, idle, starting, EMPTY_TALLY],
    ["the coach's new session", { type: "newSession" }, idle, idle, EMPTY_TALLY],
    ["a resume goes on counting", { type: "start" }, paused, playing, {}],
  ])("%s", (_name, event, before, after, change) => {
    expect(tallyEvent(counted, event, before, after)).toEqual({ ...counted, ...change });
  });

  it("counts the time between its starts and stops, not the pauses", () => {
    let tally = tallyClock(EMPTY_TALLY, true, 1000);
    tally = tallyClock(tally, true, 2000);
    tally = tallyClock(tally, false, 4500);
    tally = tallyClock(tally, false, 9000);
    expect(playedSeconds(tally, 9000)).toBe(3.5);
    tally = tallyClock(tally, true, 10_000);
    expect(playedSeconds(tally, 11_000)).toBe(4.5);
  });
});

describe("the session's summary as the engine keeps it", () => {
  let h: PlaybackHarness;
  playbackPerTest(
    (made) => (h = made),
    () => h,
  );

  const playFor = async (seconds: number) => {
    await vi.advanceTimersByTimeAsync(seconds * 1000);
  };

  it("reports the plays, the skips and the running time (gaps in, pauses out) of a two-round session", async () => {
    loadQueue(h, "ABC", { gap: 2, rounds: 2 });
    await h.engine.send({ type: "start" });
    await playFor(20);
    h.element.end();
    // The 2 s gap counts; B is skipped a second in; C plays to its end.
    await playFor(3);
    await h.engine.send({ type: "next" });
    await h.engine.send({ type: "start" });
    await playFor(10);
    await h.engine.send({ type: "pause" });
    // The pause is not music.
    await playFor(60);
    await h.engine.send({ type: "start" });
    await playFor(10);
    h.element.end();
    // Round 2: the gap and 3 s of A, then A and B are skipped while the session stands paused.
    await playFor(5);
    await h.engine.send({ type: "pause" });
    await h.engine.send({ type: "next" });
    await h.engine.send({ type: "next" });
    expect(h.state.summary.value).toEqual({ playedSeconds: 48, plays: 2, skips: 3 });
  });
});
