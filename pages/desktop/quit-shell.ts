// The quit guard's way to the window shell: "storing" reports, "quit now", and the shell's ask.
import type { QuitShell } from "../library/quit-while-storing";
import { QUIT_ASKED, sendToShell } from "./shell-channel";

export function shellQuitPort(target: EventTarget): QuitShell {
  return {
    storing: (storing) => void sendToShell(target, "storing", String(storing)),
    quitNow: () => void sendToShell(target, "quit", "now"),
    onQuitAsked(asked) {
      target.addEventListener(QUIT_ASKED, asked);
      return () => target.removeEventListener(QUIT_ASKED, asked);
    },
  };
}
