// The shell's relay as the page meets it, for tests in Node: it takes the page's requests on an
// event target and records their text; storage room questions get the answer a test gives.
import { SHELL_REQUESTS, STORAGE_ROOM_ANSWER, type ShellRequest } from "../desktop/shell-channel";

export interface FakeRelay {
  target: EventTarget;
  /** The text of each request taken, by kind, in order. */
  taken: Record<ShellRequest, unknown[]>;
}

/** `answerRoom` gives the text the relay answers a storage room question with. */
export function fakeShellRelay(answerRoom: () => Promise<string> = () => new Promise(() => {})) {
  const target = new EventTarget();
  const taken: FakeRelay["taken"] = {
    hello: [],
    mediaControls: [],
    storageRoom: [],
    remoteState: [],
    remoteSettings: [],
    storing: [],
    quit: [],
    awake: [],
    soundOutput: [],
    chooseFolder: [],
    cloudBackend: [],
  };
  for (const request of Object.keys(SHELL_REQUESTS) as ShellRequest[]) {
    target.addEventListener(SHELL_REQUESTS[request], (event) => {
      event.preventDefault();
      taken[request].push((event as CustomEvent<unknown>).detail);
      if (request !== "storageRoom") return;
      // A test's answer that fails surfaces as that test's unhandled rejection.
      void answerRoom().then((detail) =>
        target.dispatchEvent(new CustomEvent(STORAGE_ROOM_ANSWER, { detail })),
      );
    });
  }
  return { target, taken } satisfies FakeRelay;
}
