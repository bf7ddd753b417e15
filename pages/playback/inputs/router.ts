// The one input port: every adapter hands its intent here, and only here is it decided whether
// to act, to ask first or to wait for a second press. The questions live here too, with the
// routine each was asked about: when that routine stops playing, its question has no subject
// and closes.
import { computed, effect, signal, type ReadonlySignal, type Signal } from "@preact/signals-core";
import type { Track } from "../../library/track";
import type { Clock } from "../clock";
import type { PlaybackEngine } from "../engine";
import type { SessionCommand } from "../session/session-snapshot";
import { decide, type PolicyFacts } from "./ask-policy";
import type { InputSource, Intent, RouteAnswer, SessionDialog } from "./intents";

// A confirmed skip waits for the dialog to close first.
export const SKIP_DELAY_MS = 50;
/** How long a session key's first press waits for its second. */
export const SECOND_PRESS_MS = 2000;

export const PAUSE_HINT = "Press again to pause";
export const SKIP_HINT = "Press again to skip";

export type SessionDialogs = Record<SessionDialog, Signal<boolean>>;

export function createSessionDialogs(): SessionDialogs {
  return {
    pausePlayback: signal(false, { name: "pausePlaybackDialogOpen" }),
    pauseSession: signal(false, { name: "pauseSessionDialogOpen" }),
    skipPrevious: signal(false, { name: "skipPreviousDialogOpen" }),
    skipNext: signal(false, { name: "skipNextDialogOpen" }),
    playOther: signal(false, { name: "playOtherDialogOpen" }),
  };
}

export interface InputRouterOptions {
  engine: Pick<PlaybackEngine, "send" | "state" | "pressGuard">;
  settings: ReadonlySignal<{ showPauseWarning: boolean; showSkipWarning: boolean }>;
  currentTrack: ReadonlySignal<Track | null>;
  dialogs?: SessionDialogs;
  clock: Clock;
}

export interface InputRouter {
  dialogs: { readonly [K in SessionDialog]: ReadonlySignal<boolean> };
  /** The routine "Play this routine?" would start. */
  otherRoutine: ReadonlySignal<Track | null>;
  /** "Press again to pause" or "Press again to skip" while a key's first press waits. */
  hint: ReadonlySignal<string | null>;
  /** `key`: which session key spoke, so its own next press can be its second. */
  route(source: InputSource, intent: Intent, key?: string): RouteAnswer;
  /** Settles once the last command has been carried out and the element has answered. */
  settled(): Promise<void>;
  /** This key's press raised the open question, so its next press answers it. */
  askedBy(key: string): boolean;
  confirm(dialog: SessionDialog): void;
  dismiss(dialog: SessionDialog): void;
  dispose(): void;
}

export function createInputRouter(options: InputRouterOptions): InputRouter {
  const { engine, settings, clock } = options;
  const dialogs = options.dialogs ?? createSessionDialogs();
  const s = engine.state;
  const hint = signal<string | null>(null, { name: "sessionKeyHint" });
  const otherRoutine = signal<Track | null>(null);
  let armed: { key: string; timer: unknown } | null = null;
  // The dialog a key's second press raised, and that key: its third press confirms.
  let asked: { key: string; dialog: SessionDialog } | null = null;
  // The play a question was asked about; null while none is open about one.
  let about: string | null = null;
  let last: Promise<void> = Promise.resolve();
  const send = (command: SessionCommand) => void (last = engine.send(command));

  const playNow = computed(() => {
    if (!s.isPlaying.value || s.countdownActive.value) return null;
    return `${options.currentTrack.value?.id}|${s.currentRound.value}|${s.secondPlayDone.value}`;
  });

  function disarm(): void {
    if (armed) clock.clearTimeout(armed.timer);
    armed = null;
    hint.value = null;
  }

  function closeAll(): void {
    for (const flag of Object.values(dialogs)) flag.value = false;
    asked = null;
    about = null;
  }

  // A question about a routine, or a first press, means nothing once that routine has stopped.
  const stopWatching = effect(() => {
    const now = playNow.value;
    if (about !== null && now !== about) closeAll();
    if (armed && now === null) disarm();
  });

  function facts(key?: string): PolicyFacts {
    const session = s.session.peek();
    return {
      playing: s.isPlaying.peek(),
      // The countdown before the coach's own start is no gap: a press starts the routine at once.
      inGap: session.kind === "gap",
      held: session.kind === "gap" && session.held !== undefined,
      pauseWarning: settings.peek().showPauseWarning,
      skipWarning: settings.peek().showSkipWarning,
      armed: key !== undefined && armed?.key === key,
      currentId: options.currentTrack.peek()?.id ?? null,
    };
  }

  function open(dialog: SessionDialog, intent: Intent, key?: string): void {
    if (intent.kind === "playRoutine") otherRoutine.value = intent.track;
    dialogs[dialog].value = true;
    about = playNow.peek();
    asked = key === undefined ? null : { key, dialog };
  }

  // A double tap's echo must not pause what its first tap started.
  const guardsEcho = (source: InputSource, intent: Intent) =>
    source !== "remote" &&
    source !== "media" &&
    (intent.kind === "startOrPause" || intent.kind === "toggle" || intent.kind === "start");

  function route(source: InputSource, intent: Intent, key?: string): RouteAnswer {
    if (source === "keys" && asked && asked.key === key && dialogs[asked.dialog].peek()) {
      confirm(asked.dialog);
      return "done";
    }
    if (guardsEcho(source, intent) && engine.pressGuard.ignores()) return "ignored";
    const decision = decide(source, intent, facts(key));
    switch (decision.kind) {
      case "arm":
        disarm();
        armed = { key: key ?? "", timer: clock.setTimeout(disarm, SECOND_PRESS_MS) };
        hint.value = decision.hint === "pause" ? PAUSE_HINT : SKIP_HINT;
        return "armed";
      case "ask":
        disarm();
        open(decision.dialog, intent, key);
        return "asked";
      case "ignore":
        return "ignored";
      case "act": {
        disarm();
        const starts = decision.command.type === "start" || decision.command.type === "toggle";
        if (starts && !s.isPlaying.peek()) engine.pressGuard.started();
        send(decision.command);
        return "done";
      }
    }
  }

  // A confirmed pause or skip lets the routine fade out first, as its end would.
  const confirmations: Record<SessionDialog, () => void> = {
    pausePlayback() {
      dialogs.pausePlayback.value = false;
      send({ type: "pause", fade: true });
    },
    pauseSession() {
      send({ type: "pause", fade: true });
      dialogs.pauseSession.value = false;
    },
    skipPrevious() {
      dialogs.skipPrevious.value = false;
      clock.setTimeout(() => send({ type: "previous", fade: true }), SKIP_DELAY_MS);
    },
    skipNext() {
      dialogs.skipNext.value = false;
      clock.setTimeout(() => send({ type: "next", fade: true }), SKIP_DELAY_MS);
    },
    playOther() {
      dialogs.playOther.value = false;
      const track = otherRoutine.peek();
      if (track)
        clock.setTimeout(() => send({ type: "playTrack", track, inQueue: true }), SKIP_DELAY_MS);
    },
  };

  function confirm(dialog: SessionDialog): void {
    if (asked?.dialog === dialog) asked = null;
    confirmations[dialog]();
    if (!Object.values(dialogs).some((flag) => flag.peek())) about = null;
  }

  return {
    dialogs,
    otherRoutine,
    hint,
    route,
    settled: () => last,
    askedBy: (key) => asked !== null && asked.key === key && dialogs[asked.dialog].peek(),
    confirm,
    dismiss(dialog) {
      dialogs[dialog].value = false;
      if (asked?.dialog === dialog) asked = null;
    },
    dispose() {
      stopWatching();
      disarm();
    },
  };
}
