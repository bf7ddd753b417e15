// What the phone page shows and sends, as plain data: the channel's state, the player's last
// state message, and the question the phone asks before pausing or skipping a routine that plays.
import type { RemoteCommand, RemoteState } from "../playback/inputs/remote-state";

export type Link = "connecting" | "open" | "gone" | "revoked" | "off" | "noCode";
export type Ask = "pause" | "next" | "previous";
export type Button = "main" | "next" | "previous" | "stopAll";

export interface PhoneModel {
  link: Link;
  /** A view-only code's phone shows no buttons. */
  control: boolean;
  state: RemoteState | null;
  asking: Ask | null;
  /** The last refusal the player sent, in words. */
  notice: string | null;
}

export const INITIAL_MODEL: PhoneModel = {
  link: "connecting",
  control: false,
  state: null,
  asking: null,
  notice: null,
};

/** The close codes the player uses (docs/remote-protocol.md). */
export const CLOSE_SWITCHED_OFF = 1001;
export const CLOSE_CODE_RENEWED = 4001;

/** The code in the address's fragment (`#token=…`), or null. */
export function codeFrom(hash: string): string | null {
  const code = new URLSearchParams(hash.replace(/^#/, "")).get("token");
  return code && /^[0-9a-f]{32}$/.test(code) ? code : null;
}

/** The live channel of the player the page came from. */
export function channelAddress(location: { host: string }, code: string): string {
  return `ws://${location.host}/ws?token=${code}`;
}

/** Waits between tries to reach the player again: quick at first, then every 5 s. */
export function retryDelayMs(tries: number): number {
  return Math.min(5000, 1000 * 2 ** Math.max(0, tries));
}

export function linkClosed(model: PhoneModel, code: number): PhoneModel {
  const link: Link =
    code === CLOSE_CODE_RENEWED ? "revoked" : code === CLOSE_SWITCHED_OFF ? "off" : "gone";
  return { ...model, link, asking: null };
}

/** Whether the channel should be tried again after `model`'s close. */
export const retries = (model: PhoneModel) => model.link === "gone" || model.link === "off";

const ERROR_WORDS: Record<string, string> = {
  "view-only": "This code only shows the session.",
  "too-many-commands": "Too many presses at once; try again.",
  "unknown-command": "The player does not know that button.",
};

/** A message from the player, as it changes what the phone shows. */
export function received(model: PhoneModel, text: string): PhoneModel {
  let message: unknown;
  try {
    message = JSON.parse(text);
  } catch {
    return model;
  }
  if (typeof message !== "object" || message === null) return model;
  const m = message as { type?: unknown; control?: unknown; error?: unknown };
  switch (m.type) {
    case "hello":
      return { ...model, link: "open", control: m.control === true, notice: null };
    case "state":
      return { ...model, state: message as RemoteState };
    case "error":
      return { ...model, notice: ERROR_WORDS[String(m.error)] ?? "The player refused that." };
    case "result":
      return { ...model, notice: null };
    default:
      return model;
  }
}

const playing = (model: PhoneModel) => model.state?.status === "playing";

/** The main button's word: in a gap it holds the countdown, or resumes it. */
export function mainLabel(state: RemoteState | null): string {
  switch (state?.status) {
    case "playing":
      return "Pause";
    case "countdown":
      return state.held ? "Resume" : "Hold";
    case "paused":
      return "Resume";
    default:
      return "Start";
  }
}

/** A press: either a question first (while a routine plays) or the command to send now. */
export function pressed(
  model: PhoneModel,
  button: Button,
): { model: PhoneModel; send: RemoteCommand | null } {
  if (!model.control || model.link !== "open") return { model, send: null };
  const ask = (asking: Ask) => ({ model: { ...model, asking }, send: null });
  switch (button) {
    case "main":
      if (playing(model)) return ask("pause");
      if (model.state?.status === "countdown") {
        return { model, send: model.state.held ? "resume" : "pause" };
      }
      return { model, send: model.state?.status === "paused" ? "resume" : "start" };
    case "next":
      return playing(model) ? ask("next") : { model, send: "next" };
    case "previous":
      return playing(model) ? ask("previous") : { model, send: "previous" };
    case "stopAll":
      return { model, send: "stopAll" };
  }
}

/** The question's "Yes": the command it stood for. */
export function confirmed(model: PhoneModel): { model: PhoneModel; send: RemoteCommand | null } {
  if (!model.asking) return { model, send: null };
  return { model: { ...model, asking: null }, send: model.asking };
}

export const QUESTIONS: Record<Ask, { title: string; yes: string }> = {
  pause: { title: "Pause the routine?", yes: "Yes, Pause" },
  next: { title: "Skip to the next routine?", yes: "Yes, Skip" },
  previous: { title: "Go back to the previous routine?", yes: "Yes, Go Back" },
};

/** What the page says about the channel, or null while it is open. */
export function linkLine(link: Link): string | null {
  switch (link) {
    case "open":
      return null;
    case "connecting":
      return "Connecting to the player…";
    case "gone":
      return "The player is gone. Trying again…";
    case "off":
      return "The remote was switched off on the player. Trying again…";
    case "revoked":
      return "This code was renewed on the player. Scan the new code in its settings.";
    case "noCode":
      return "This address has no code. Scan the code in the player's settings.";
  }
}

const two = (n: number) => String(n).padStart(2, "0");
export const clock = (seconds: number) => `${two(Math.floor(seconds / 60))}:${two(seconds % 60)}`;

/** The skip button's word: in a gap nothing plays, so it starts the next routine at once. */
export const nextLabel = (state: RemoteState | null) =>
  state?.status === "countdown" ? "Start Now" : "Skip";

/** The lines under the title: routine and round, and what plays next. */
export function placeLine(state: RemoteState): string {
  const parts = [];
  if (state.routines > 0) parts.push(`Routine ${state.routine} of ${state.routines}`);
  if (state.rounds > 1) parts.push(`Round ${state.round} of ${state.rounds}`);
  return parts.join(" · ");
}

export function nextLine(state: RemoteState): string {
  const next = state.next;
  if (!next) return "End of Session";
  return next.rounds > 1 ? `${next.title} · Round ${next.round} of ${next.rounds}` : next.title;
}
