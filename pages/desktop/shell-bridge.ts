// The page's one way to the window shell: `call` a method the shell offers and wait for its
// answer, `on` an event the shell sends, `answer` one it asks with. The names and each argument's
// shape come from one list the shell is built from too (bridge-messages.json). Every message is
// JSON text, handed to the shell's relay through DOM events on the page's window: the shell keeps
// its one handler in a script world of its own, out of the page's reach, and a string crosses
// between the two worlds without a copy, so no page script can make the shell read megabytes.
import messages from "./bridge-messages.json";

/** What each method takes; a test holds these to the list. */
export interface MethodArguments {
  storageRoom: "query";
  storing: boolean;
  quitNow: null;
  awake: boolean;
  soundOutput: string;
  remoteState: string;
  remoteSettings: RemoteRequest;
  mediaControls: object;
  chooseFolder: string;
  cloudBackend: { url: string; anonKey: string };
  exportFolder: null;
  exportRoutine: ExportOrder;
}

/** One routine for the shell to write into the folder the coach chose. */
export interface ExportOrder {
  fileName: string;
  format: "wav" | "mp3";
  startSeconds: number;
  endSeconds: number | null;
  rate: number;
  gainDb: number;
  fadeOutSeconds: number;
  startBeep: boolean;
  audioBytes: number;
}

/** How an export's routine ended; "none" when it is whole. */
export type ExportError =
  | "none"
  | "folder_full"
  | "folder_gone"
  | "write_failed"
  | "unreadable"
  | "bad_request"
  | "cancelled";

/** What the remote's settings ask the shell. */
export type RemoteRequest =
  | { action: "query" }
  | { action: "switch"; on: boolean }
  | { action: "port"; port: number }
  | { action: "newCode" };

/** What each event carries; a test holds these to the list. */
export interface EventData {
  quitAsked: null;
  computerSleep: "sleep" | "wake";
  soundOutputsChanged: null;
  remoteCommand: string;
  mediaCommand: string;
  desktopDrag: object;
  desktopDrop: object;
  exportProgress: { job: string; share: number };
  exportFinished: { job: string; error: ExportError; message: string; seconds: number };
}

export type MethodName = keyof MethodArguments;
export type EventName = keyof EventData;

/** What the relay marks taken, telling the page it runs in the player's window. */
export const HELLO_EVENT = "rivo-shell:hello";
/** What the page hands the relay a call with, what the relay answers it with, and the shell's events. */
export const CALL_EVENT = "rivo-shell:call";
export const ANSWER_EVENT = "rivo-shell:answer";
export const SHELL_EVENT = "rivo-shell:event";
/** What the page answers an asking event with, while the shell's dispatch of it runs. */
export const EVENT_ANSWER = "rivo-shell:event-answer";

export const LONGEST_CALL = messages.longestCall;

export interface ShellBridge {
  /** Whether the shell's relay listens, i.e. the page runs in the player's window. */
  readonly listens: boolean;
  /** The shell's answer; rejects with the shell's error, or at once outside the player. */
  call<M extends MethodName>(method: M, argument: MethodArguments[M]): Promise<unknown>;
  /** Calls `listener` with each event's data; returns the stop. */
  on<E extends EventName>(event: E, listener: (data: EventData[E]) => void): () => void;
  /** Answers each asking event of its name with what `answerer` returns; returns the stop. */
  answer<E extends EventName>(event: E, answerer: (data: EventData[E]) => string): () => void;
}

interface Waiting {
  resolve(value: unknown): void;
  reject(error: Error): void;
}

function parsed(text: unknown): Record<string, unknown> | null {
  if (typeof text !== "string") return null;
  try {
    const value: unknown = JSON.parse(text);
    return typeof value === "object" && value !== null ? (value as Record<string, unknown>) : null;
  } catch {
    return null;
  }
}

function createBridge(target: EventTarget): ShellBridge {
  const hello = new CustomEvent(HELLO_EVENT, { detail: "", cancelable: true });
  const listens = !target.dispatchEvent(hello);
  const waiting = new Map<number, Waiting>();
  let lastId = 0;
  target.addEventListener(ANSWER_EVENT, (event) => {
    const answer = parsed((event as CustomEvent<unknown>).detail);
    if (answer === null || typeof answer.id !== "number") return;
    const call = waiting.get(answer.id);
    if (!call) return;
    waiting.delete(answer.id);
    if (typeof answer.error === "string") call.reject(new Error(answer.error));
    else call.resolve(answer.value ?? null);
  });
  return {
    listens,
    call(method, argument) {
      if (!listens) return Promise.reject(new Error("not in the player's window"));
      const id = ++lastId;
      const text = JSON.stringify({ id, method, argument });
      if (text.length > LONGEST_CALL) return Promise.reject(new Error(`${method}: too long`));
      const answer = new Promise<unknown>((resolve, reject) =>
        waiting.set(id, { resolve, reject }),
      );
      const call = new CustomEvent(CALL_EVENT, { detail: text, cancelable: true });
      if (target.dispatchEvent(call)) {
        waiting.delete(id);
        return Promise.reject(new Error("the shell's relay took no call"));
      }
      return answer;
    },
    on(name, listener) {
      const heard = (event: Event) => {
        const message = parsed((event as CustomEvent<unknown>).detail);
        // The shell checks each event's data against the list before it sends it.
        if (message?.event === name) listener((message.data ?? null) as EventData[typeof name]);
      };
      target.addEventListener(SHELL_EVENT, heard);
      return () => target.removeEventListener(SHELL_EVENT, heard);
    },
    answer(name, answerer) {
      const heard = (event: Event) => {
        const message = parsed((event as CustomEvent<unknown>).detail);
        if (message?.event !== name || message.ask !== true) return;
        const answer = answerer((message.data ?? null) as EventData[typeof name]);
        target.dispatchEvent(new CustomEvent(EVENT_ANSWER, { detail: JSON.stringify(answer) }));
      };
      target.addEventListener(SHELL_EVENT, heard);
      return () => target.removeEventListener(SHELL_EVENT, heard);
    },
  };
}

const bridges = new WeakMap<EventTarget, ShellBridge>();

/** The one bridge of `target` (the page's window), made on first use. */
export function shellBridge(target: EventTarget): ShellBridge {
  let bridge = bridges.get(target);
  if (!bridge) {
    bridge = createBridge(target);
    bridges.set(target, bridge);
  }
  return bridge;
}
