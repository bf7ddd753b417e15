// What the library needs of the session that plays its queue: the routine it holds (whose audio
// must not be let go while it may sound) and a way to tell it that a routine's record changed.
// The session decides what is current; the library only reads it.
import { computed, signal, type ReadonlySignal } from "@preact/signals-core";
import type { Track } from "./track";

export interface SessionHold {
  /** The routine the session holds now: the queue's current one or a preview outside it. */
  readonly current: ReadonlySignal<Track | null>;
  /**
   * Routines the audio element holds besides it: the one loaded, and the one a countdown leads
   * into (made ready in its gap). Their audio keeps its source until they are let go.
   */
  readonly sounding?: ReadonlySignal<readonly (Track | null | undefined)[]>;
  /** A routine's record changed; the session takes the new one where it holds that routine. */
  edited(track: Track): void;
}

export interface SessionLink extends SessionHold {
  /** The session from now on; until then nothing is held. */
  follow(session: SessionHold): void;
}

export function createSessionLink(): SessionLink {
  const none: SessionHold = { current: computed(() => null), edited: () => {} };
  const session = signal<SessionHold>(none, { name: "librarySession" });
  return {
    current: computed(() => session.value.current.value, { name: "heldRoutine" }),
    sounding: computed(() => session.value.sounding?.value ?? [], { name: "soundingRoutines" }),
    edited: (track) => session.peek().edited(track),
    follow(next) {
      session.value = next;
    },
  };
}
