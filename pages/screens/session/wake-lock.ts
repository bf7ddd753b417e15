// Keeps the display awake while a session runs, where the web view offers a screen wake lock.
// The platform drops the lock when the page is hidden, so it is asked for again on return.
import { effect, type ReadonlySignal } from "@preact/signals-core";

export interface WakeLockSentinelLike {
  released?: boolean;
  release(): Promise<void>;
}

export interface WakeLockHost {
  navigator: {
    wakeLock?: { request(type: "screen"): Promise<WakeLockSentinelLike> };
  };
  document?: {
    visibilityState: string;
    addEventListener(type: "visibilitychange", listener: () => void): void;
    removeEventListener(type: "visibilitychange", listener: () => void): void;
  };
}

export function keepAwakeWhileRunning(
  host: WakeLockHost,
  running: ReadonlySignal<boolean>,
): () => void {
  const wakeLock = host.navigator.wakeLock;
  if (!wakeLock) return () => {};
  let held: WakeLockSentinelLike | null = null;
  let asking = false;
  let stopped = false;

  function release(): void {
    const sentinel = held;
    held = null;
    sentinel?.release().catch(() => {});
  }

  async function acquire(): Promise<void> {
    if (asking || (held && !held.released)) return;
    asking = true;
    try {
      const sentinel = await wakeLock!.request("screen");
      // The session may have stopped while the request was answered.
      if (stopped || !running.peek()) sentinel.release().catch(() => {});
      else held = sentinel;
    } catch (error) {
      console.warn("Wake lock unavailable:", error);
    } finally {
      asking = false;
    }
  }

  const stopEffect = effect(() => {
    // A refused wake lock is only warned about: the session runs on without it.
    if (running.value) void acquire();
    else release();
  });
  const onVisible = () => {
    if (host.document?.visibilityState === "visible" && running.peek()) void acquire();
  };
  host.document?.addEventListener("visibilitychange", onVisible);
  return () => {
    stopped = true;
    stopEffect();
    host.document?.removeEventListener("visibilitychange", onVisible);
    release();
  };
}
