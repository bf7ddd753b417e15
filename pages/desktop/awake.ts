// Awake while it matters: the page tells the shell whether the computer must stay awake (a
// session runs or music plays), and the shell holds the desktop's inhibit of sleep and of the
// screen's blanking meanwhile. A sleep that comes anyway (the lid closed) is told to the page
// before it happens: what sounds fades out over one second and the session pauses, as "Stop
// All" does; on waking, every screen says why the session is paused.
import { effect, signal, type ReadonlySignal, type Signal } from "@preact/signals-core";
import type { SessionState } from "../playback/session/session-snapshot";
import { shellBridge } from "./shell-bridge";

export interface AwakeFacts {
  isPlaying: boolean;
  countdownActive: boolean;
  session: SessionState;
}

const RUNNING: ReadonlySet<SessionState["kind"]> = new Set([
  "starting",
  "leadIn",
  "playing",
  "gap",
  "cued",
]);

/** Whether the computer must stay awake: music sounds, a countdown runs, or a session goes on. */
export function wantsAwake(facts: AwakeFacts): boolean {
  if (facts.isPlaying || facts.countdownActive) return true;
  const session = facts.session.kind === "preview" ? facts.session.behind : facts.session;
  return RUNNING.has(session.kind);
}

export const SLEPT_TEXT = "The session was paused while the computer slept.";

export type SystemEvent = "sleep" | "wake";

export interface AwakeEngine {
  state: {
    isPlaying: ReadonlySignal<boolean>;
    countdownActive: ReadonlySignal<boolean>;
    session: ReadonlySignal<SessionState>;
  };
  /** Stops everything with the one-second fade and pauses the session. */
  fadeAndPause(): void;
}

export interface AwakeWatch {
  /** True from waking after a sleep that paused the session until the coach goes on. */
  slept: ReadonlySignal<boolean>;
  dismiss(): void;
  /** What the shell says about the computer's sleep. */
  receive(event: unknown): void;
  stop(): void;
}

type Post = (word: "on" | "off") => void;

/** The way to the shell, when the page runs inside the player's window. */
export function awakeShellPost(win: EventTarget): Post | null {
  const bridge = shellBridge(win);
  if (!bridge.listens) return null;
  // A refused call leaves the computer as it was; the next change asks again.
  return (word) => void bridge.call("awake", word === "on").catch(() => {});
}

export function watchAwake(engine: AwakeEngine, post: Post | null): AwakeWatch {
  const slept = signal(false, { name: "sleptNotice" });
  let pausedForSleep = false;
  let last: boolean | null = null;
  const stopReporting = effect(() => {
    const awake = wantsAwake({
      isPlaying: engine.state.isPlaying.value,
      countdownActive: engine.state.countdownActive.value,
      session: engine.state.session.value,
    });
    // The coach went on: the notice has said its piece.
    if (awake && engine.state.isPlaying.value) slept.value = false;
    if (awake === last) return;
    last = awake;
    post?.(awake ? "on" : "off");
  });
  return {
    slept,
    dismiss: () => (slept.value = false),
    receive(event) {
      if (event === "sleep") {
        const sounding = engine.state.isPlaying.peek() || engine.state.countdownActive.peek();
        if (!sounding) return;
        pausedForSleep = true;
        engine.fadeAndPause();
      } else if (event === "wake" && pausedForSleep) {
        pausedForSleep = false;
        slept.value = true;
      }
    },
    stop: stopReporting,
  };
}

/** Reports to the shell and hears its sleep events; `current` holds the watch while it runs, for
 * the notice on every screen. */
export function startAwakeBridge(
  engine: AwakeEngine,
  win: Window,
  current: Signal<AwakeWatch | null>,
  post: Post | null = awakeShellPost(win),
): () => void {
  const watch = watchAwake(engine, post);
  const stopHearing = shellBridge(win).on("computerSleep", (event) => watch.receive(event));
  current.value = watch;
  return () => {
    watch.stop();
    stopHearing();
    if (current.peek() === watch) current.value = null;
  };
}
