// The phone remote on the player's side: the page sends the phones' state message to the shell at
// each change (through the bridge), and the shell asks the page with each phone's command, as a
// fixed word, through the bridge too: an adapter to the input port, which knows the phone has
// asked its coach already, so nothing opens a dialog on the laptop.
import { effect } from "@preact/signals-core";
import { shellBridge } from "../../desktop/shell-bridge";
import type { PlayerCore } from "../player-core";
import {
  isRemoteCommand,
  remoteIntent,
  remoteState,
  remoteStateText,
  type RemoteFacts,
} from "./remote-state";

/** What the dispatcher answers the shell, passed on to the phone as the command's outcome. */
export type RemoteAnswer = "done" | "ignored";

type Post = (text: string) => void;

export function remoteFactsOf(core: PlayerCore): RemoteFacts {
  const s = core.engine.state;
  const track = core.queueStore.currentTrack.value;
  return {
    isPlaying: s.isPlaying.value,
    countdownActive: s.countdownActive.value,
    countdownRemaining: s.countdownRemaining.value,
    countdownHeld: s.countdownHeld.value,
    sessionActive: s.sessionActive.value,
    sessionComplete: s.sessionComplete.value,
    title: track?.title ?? null,
    position: s.shownSecond.value,
    duration: s.trackDuration.value,
    rounds: s.rounds.value,
    whatNext: core.timing.whatNext.value,
  };
}

/** The way to the shell, when the page runs inside the player's window. */
export function remoteShellPost(win: EventTarget): Post | null {
  const bridge = shellBridge(win);
  if (!bridge.listens) return null;
  // A state refused is followed by the next one; the phones catch up then.
  return (text) => void bridge.call("remoteState", text).catch(() => {});
}

/** Publishes the state at each change and answers the phones' commands; returns the stop. */
export function startRemoteBridge(
  core: PlayerCore,
  win: EventTarget,
  post: Post | null = remoteShellPost(win),
): () => void {
  let last = "";
  const stopPublishing = post
    ? effect(() => {
        const text = remoteStateText(remoteState(remoteFactsOf(core)));
        if (text === last) return;
        last = text;
        post(text);
      })
    : () => {};

  // The router carries the command out before it answers: "done" means done.
  const dispatch = (command: unknown): RemoteAnswer => {
    if (!isRemoteCommand(command)) return "ignored";
    return core.router.route("remote", remoteIntent(command)) === "done" ? "done" : "ignored";
  };
  const stopAnswering = shellBridge(win).answer("remoteCommand", dispatch);
  return () => {
    stopPublishing();
    stopAnswering();
  };
}
