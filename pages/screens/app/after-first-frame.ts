// Work that must not hold up the window's first paint: it runs once a frame has been drawn.

export interface FrameHost {
  requestAnimationFrame(run: () => void): number;
  cancelAnimationFrame(handle: number): void;
}

/** Runs `run` after the next frame has been drawn; the returned function cancels it. */
export function afterFirstFrame(host: FrameHost, run: () => void): () => void {
  // A callback runs before its frame is drawn, so the one it asks for runs after.
  let handle = host.requestAnimationFrame(() => {
    handle = host.requestAnimationFrame(run);
  });
  return () => host.cancelAnimationFrame(handle);
}
