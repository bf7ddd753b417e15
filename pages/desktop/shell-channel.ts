// The page's way to the window shell. The shell keeps its handlers in a script world of its own,
// out of the page's reach, with a small relay beside them; the page hands that relay text through
// DOM events on its window, and the relay posts only short text on. A string crosses between the
// two worlds without a copy, so no page script can make the shell read megabytes.
// The event names are the relay's too (shell/src/lib/platform/gtk/gtk.page_relay.cpp).

export const SHELL_REQUESTS = {
  hello: "rivo-shell:hello",
  mediaControls: "rivo-shell:media-controls",
} as const;

export type ShellRequest = keyof typeof SHELL_REQUESTS;

/** Hands `text` to the shell's relay; false when no relay took it (not the player's window). */
export function sendToShell(target: EventTarget, request: ShellRequest, text: string): boolean {
  const event = new CustomEvent(SHELL_REQUESTS[request], { detail: text, cancelable: true });
  return !target.dispatchEvent(event);
}

/** Whether the shell's relay listens on `target`, i.e. the page runs in the player's window. */
export function shellListens(target: EventTarget): boolean {
  return sendToShell(target, "hello", "");
}
