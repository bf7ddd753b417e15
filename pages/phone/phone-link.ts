// The phone's live channel to the player: opens it, reopens it after a drop, and hands every
// message and close to the page. The socket and the timers are handed in, so tests need no network.
export type SocketLike = Pick<WebSocket, "onopen" | "onmessage" | "onclose" | "send" | "close">;

export interface LinkOptions {
  address: string;
  open(address: string): SocketLike;
  onMessage(text: string): void;
  /** Returns whether to try again. */
  onClose(code: number): boolean;
  delayMs(tries: number): number;
  setTimeout(run: () => void, ms: number): unknown;
}

export interface PhoneLink {
  send(text: string): void;
  stop(): void;
}

export function startPhoneLink(options: LinkOptions): PhoneLink {
  let socket: SocketLike | null = null;
  let tries = 0;
  let stopped = false;
  const connect = () => {
    if (stopped) return;
    const current = options.open(options.address);
    socket = current;
    current.onopen = () => {
      tries = 0;
    };
    current.onmessage = (event: MessageEvent<unknown>) => {
      if (typeof event.data === "string") options.onMessage(event.data);
    };
    current.onclose = (event) => {
      if (socket !== current) return;
      socket = null;
      if (!stopped && options.onClose(event.code)) {
        options.setTimeout(connect, options.delayMs(tries++));
      }
    };
  };
  connect();
  return {
    send: (text) => socket?.send(text),
    stop() {
      stopped = true;
      socket?.close();
      socket = null;
    },
  };
}
