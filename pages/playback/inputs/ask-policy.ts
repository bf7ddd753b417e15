// The ask-first rule, once, for every input: a stray tap, key or click must not cut a routine
// that plays. Pure: given who asks for what in which state, it says whether to act, to ask (and
// with which question), to wait for a second press, or to do nothing.
import type { SessionCommand } from "../session/session-snapshot";
import type { InputSource, Intent, SessionDialog } from "./intents";

export interface PolicyFacts {
  /** Music plays (or is about to). */
  playing: boolean;
  /** A gap's countdown runs or is held. */
  inGap: boolean;
  /** The gap's countdown is held. */
  held: boolean;
  pauseWarning: boolean;
  skipWarning: boolean;
  /** This key was pressed a moment ago and waits for its second press. */
  armed: boolean;
  /** The id of the routine the session has current. */
  currentId: string | null;
}

export type Decision =
  | { kind: "act"; command: SessionCommand }
  | { kind: "ask"; dialog: SessionDialog }
  | { kind: "arm"; hint: "pause" | "skip" }
  | { kind: "ignore" };

const act = (command: SessionCommand): Decision => ({ kind: "act", command });
const ask = (dialog: SessionDialog): Decision => ({ kind: "ask", dialog });
const IGNORE: Decision = { kind: "ignore" };

function holdOrResume(facts: PolicyFacts): Decision {
  return act({ type: facts.held ? "resumeCountdown" : "holdCountdown" });
}

function pauseWhilePlaying(source: InputSource, facts: PolicyFacts): Decision {
  switch (source) {
    case "space":
    case "remote":
      return act({ type: "pause" });
    case "keys":
      if (!facts.armed) return { kind: "arm", hint: "pause" };
      if (facts.inGap) return ask("pauseSession");
      return facts.pauseWarning ? ask("pausePlayback") : act({ type: "pause", fade: true });
    case "screen":
      // Music restarted by hand in a gap: the session question.
      return ask(facts.pauseWarning && !facts.inGap ? "pausePlayback" : "pauseSession");
    case "sessionButton":
    case "media":
      return ask("pauseSession");
  }
}

function skip(source: InputSource, facts: PolicyFacts, type: "next" | "previous"): Decision {
  const routinePlays = facts.playing && !facts.inGap;
  if (!routinePlays || source === "remote") return act({ type });
  if (source === "keys" && !facts.armed) return { kind: "arm", hint: "skip" };
  if (!facts.skipWarning) return act({ type, fade: source === "keys" });
  return ask(type === "next" ? "skipNext" : "skipPrevious");
}

export function decide(source: InputSource, intent: Intent, facts: PolicyFacts): Decision {
  switch (intent.kind) {
    case "startOrPause":
      if (facts.playing) return pauseWhilePlaying(source, facts);
      return facts.inGap ? holdOrResume(facts) : act({ type: "start" });
    case "start":
      if (facts.playing) return IGNORE;
      if (facts.inGap) return facts.held ? act({ type: "resumeCountdown" }) : IGNORE;
      return act({ type: "start" });
    case "pause":
      if (facts.playing) return pauseWhilePlaying(source, facts);
      return facts.inGap && !facts.held ? act({ type: "holdCountdown" }) : IGNORE;
    case "toggle":
      if (facts.playing) return act({ type: "toggle" });
      return facts.inGap ? holdOrResume(facts) : act({ type: "toggle" });
    case "next":
    case "previous":
      return skip(source, facts, intent.kind);
    case "advance":
      if (facts.playing || facts.inGap) return skip(source, facts, "next");
      return act({ type: "start" });
    case "playRoutine": {
      const other = intent.track.id !== facts.currentId;
      if (other && facts.playing && !facts.inGap && facts.skipWarning && source !== "remote") {
        return ask("playOther");
      }
      return act({ type: "playTrack", track: intent.track, inQueue: intent.inQueue });
    }
    case "seek":
      return act({ type: "seek", seconds: intent.seconds });
    case "stopAll":
      return act({ type: "panicStop" });
    case "startNextNow":
      return facts.inGap ? act({ type: "next" }) : IGNORE;
    case "holdCountdown":
      return facts.inGap && !facts.held ? act({ type: "holdCountdown" }) : IGNORE;
    case "resumeCountdown":
      return facts.held ? act({ type: "resumeCountdown" }) : IGNORE;
  }
}
