// The quit guard's way to the window shell: "storing" reports, "quit now", and the shell's ask.
import type { QuitShell } from "../library/quit-while-storing";
import { shellBridge } from "./shell-bridge";

export function shellQuitPort(target: EventTarget): QuitShell {
  const bridge = shellBridge(target);
  // Outside the player's window there is no shell to tell; a refused call says nothing more.
  const tell = (call: Promise<unknown>) => void call.catch(() => {});
  return {
    storing: (storing) => tell(bridge.call("storing", storing)),
    quitNow: () => tell(bridge.call("quitNow", null)),
    onQuitAsked: (asked) => bridge.on("quitAsked", () => asked()),
  };
}
