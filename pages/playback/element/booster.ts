// Gain above full scale for the music: the element's volume stops at 1, so a quiet song that
// must get louder goes through a gain stage on an audio context. Made only when first needed;
// its context runs only while the music plays, since a running context costs CPU all the time.

export interface Booster {
  /** The gain applied now. */
  readonly gain: number;
  setGain(gain: number): void;
  /** The music plays (the context runs) or not (it is suspended). */
  setRunning(running: boolean): void;
}

// An element, once routed through a context, is heard only through it for the rest of the page's
// life: one booster per element, kept and reused by every player made over it.
const made = new WeakMap<object, Booster>();

export function existingBooster(element: object): Booster | undefined {
  return made.get(element);
}

export function createElementBooster(element: unknown): Booster | null {
  const scope = globalThis as { AudioContext?: typeof AudioContext; HTMLMediaElement?: unknown };
  const Media = scope.HTMLMediaElement as (abstract new () => HTMLMediaElement) | undefined;
  if (!scope.AudioContext || !Media || !(element instanceof Media)) return null;
  const known = made.get(element);
  if (known) return known;
  const context = new scope.AudioContext();
  const source = context.createMediaElementSource(element);
  const gain = context.createGain();
  source.connect(gain).connect(context.destination);
  const booster: Booster = {
    get gain() {
      return gain.gain.value;
    },
    setGain(value) {
      gain.gain.value = value;
    },
    setRunning(running) {
      const change = running ? context.resume() : context.suspend();
      change.catch(() => {
        // A closed context has nothing left to run.
      });
    },
  };
  made.set(element, booster);
  return booster;
}
