import { signal } from "@preact/signals-core";
import { describe, expect, it, vi } from "vitest";
import { keepAwakeWhileRunning, type WakeLockSentinelLike } from "./wake-lock";

function fakeHost() {
  const sentinels: Array<WakeLockSentinelLike & { release: ReturnType<typeof vi.fn> }> = [];
  const listeners = new Set<() => void>();
  const host = {
    navigator: {
      wakeLock: {
        request: vi.fn(async () => {
          const sentinel = { released: false, release: vi.fn(async () => {}) };
          sentinel.release.mockImplementation(async () => {
            sentinel.released = true;
          });
          sentinels.push(sentinel);
          return sentinel;
        }),
      },
    },
    document: {
      visibilityState: "visible",
      addEventListener: (_: string, l: () => void) => listeners.add(l),
      removeEventListener: (_: string, l: () => void) => listeners.delete(l),
    },
  };
  return { host, sentinels, listeners };
}

const settle = () => new Promise((r) => setTimeout(r, 0));

describe("keeping the display awake", () => {
  it("holds a lock while the session runs and lets it go when it stops", async () => {
    const { host, sentinels } = fakeHost();
    const running = signal(false);
    const stop = keepAwakeWhileRunning(host, running);
    expect(host.navigator.wakeLock.request).not.toHaveBeenCalled();
    running.value = true;
    await settle();
    expect(sentinels).toHaveLength(1);
    running.value = false;
    expect(sentinels[0]!.release).toHaveBeenCalledOnce();
    stop();
  });

  it("asks again when the page comes back after the platform dropped the lock", async () => {
    const { host, sentinels, listeners } = fakeHost();
    const running = signal(true);
    const stop = keepAwakeWhileRunning(host, running);
    await settle();
    sentinels[0]!.released = true;
    for (const listener of listeners) listener();
    await settle();
    expect(sentinels).toHaveLength(2);
    stop();
    expect(listeners.size).toBe(0);
    expect(sentinels[1]!.release).toHaveBeenCalledOnce();
  });

  it("releases a lock granted after the session already stopped", async () => {
    const { host, sentinels } = fakeHost();
    const running = signal(true);
    keepAwakeWhileRunning(host, running);
    running.value = false;
    await settle();
    expect(sentinels[0]!.release).toHaveBeenCalledOnce();
  });

  it("does nothing where the web view offers no wake lock", () => {
    const running = signal(true);
    expect(() => keepAwakeWhileRunning({ navigator: {} }, running)()).not.toThrow();
  });
});
