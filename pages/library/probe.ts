// The duration probe: a detached audio element loads a file's metadata. A probe that reports
// neither metadata nor an error gives up after a bounded time, so one bad file cannot hold up
// the rest of its import.

/** The part of an audio element the probe uses. */
export interface ProbeElement {
  src: string;
  preload: string;
  readonly duration: number;
  addEventListener(type: "loadedmetadata" | "error", listener: () => void): void;
  removeEventListener(type: "loadedmetadata" | "error", listener: () => void): void;
  removeAttribute?(name: string): void;
  load?(): void;
}

export interface ProbeOptions {
  createAudio?: () => ProbeElement;
  timeoutMs?: number;
  setTimer?: (callback: () => void, ms: number) => unknown;
  clearTimer?: (handle: unknown) => void;
}

export const PROBE_TIMEOUT_MS = 15_000;

export class ProbeError extends Error {
  override name = "ProbeError";
}

export function probeDuration(url: string, options: ProbeOptions = {}): Promise<number> {
  const createAudio = options.createAudio ?? (() => new Audio());
  const setTimer = options.setTimer ?? ((callback, ms) => setTimeout(callback, ms));
  const clearTimer =
    options.clearTimer ?? ((handle) => clearTimeout(handle as ReturnType<typeof setTimeout>));
  const timeoutMs = options.timeoutMs ?? PROBE_TIMEOUT_MS;

  return new Promise<number>((resolve, reject) => {
    const element = createAudio();
    let timer: unknown;
    const finish = (outcome: () => void) => {
      clearTimer(timer);
      element.removeEventListener("loadedmetadata", onMetadata);
      element.removeEventListener("error", onError);
      // Let go of the file: the element is never used again.
      element.removeAttribute?.("src");
      element.load?.();
      outcome();
    };
    const onMetadata = () => {
      const seconds = element.duration;
      // A length the session times cannot use (unknown, endless) counts as a failed probe.
      if (Number.isFinite(seconds) && seconds >= 0) finish(() => resolve(seconds));
      else finish(() => reject(new ProbeError(`No usable duration: ${seconds}`)));
    };
    const onError = () => finish(() => reject(new ProbeError("The audio could not be read.")));
    element.addEventListener("loadedmetadata", onMetadata);
    element.addEventListener("error", onError);
    timer = setTimer(
      () => finish(() => reject(new ProbeError(`No metadata after ${timeoutMs} ms.`))),
      timeoutMs,
    );
    element.preload = "metadata";
    element.src = url;
  });
}
