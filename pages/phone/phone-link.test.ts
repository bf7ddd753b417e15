import { describe, expect, it } from "vitest";
import { startPhoneLink, type SocketLike } from "./phone-link";

class FakeSocket {
  onopen: SocketLike["onopen"] = null;
  onmessage: SocketLike["onmessage"] = null;
  onclose: SocketLike["onclose"] = null;
  sent: string[] = [];
  closed = false;
  send(text: string) {
    this.sent.push(text);
  }
  close() {
    this.closed = true;
  }
  emitOpen() {
    this.onopen?.call(this as unknown as WebSocket, new Event("open"));
  }
  emitMessage(data: unknown) {
    this.onmessage?.call(this as unknown as WebSocket, { data } as MessageEvent);
  }
  emitClose(code: number) {
    this.onclose?.call(this as unknown as WebSocket, { code } as CloseEvent);
  }
}

function harness(again: (code: number) => boolean = () => true) {
  const sockets: FakeSocket[] = [];
  const timers: Array<{ run: () => void; ms: number }> = [];
  const messages: string[] = [];
  const link = startPhoneLink({
    address: "ws://player/ws?token=x",
    open: () => {
      const socket = new FakeSocket();
      sockets.push(socket);
      return socket as unknown as SocketLike;
    },
    onMessage: (text) => messages.push(text),
    onClose: again,
    delayMs: (tries) => 1000 * (tries + 1),
    setTimeout: (run, ms) => timers.push({ run, ms }),
  });
  return { link, sockets, timers, messages };
}

describe("the phone's channel", () => {
  it("passes text messages on and sends through the open socket", () => {
    const h = harness();
    h.sockets[0]!.emitOpen();
    h.sockets[0]!.emitMessage('{"type":"hello"}');
    h.sockets[0]!.emitMessage(new ArrayBuffer(2));
    h.link.send("x");
    expect(h.messages).toEqual(['{"type":"hello"}']);
    expect(h.sockets[0]!.sent).toEqual(["x"]);
  });

  it("tries again after a drop, waiting longer each time until it gets through", () => {
    const h = harness();
    h.sockets[0]!.emitClose(1006);
    expect(h.timers.map((t) => t.ms)).toEqual([1000]);
    h.timers[0]!.run();
    h.sockets[1]!.emitClose(1006);
    expect(h.timers.map((t) => t.ms)).toEqual([1000, 2000]);
    h.timers[1]!.run();
    h.sockets[2]!.emitOpen();
    h.sockets[2]!.emitClose(1006);
    // Once through, the next drop starts from the shortest wait again.
    expect(h.timers.at(-1)?.ms).toBe(1000);
  });

  it("stays closed when told not to try again, or once stopped", () => {
    const h = harness((code) => code !== 4001);
    h.sockets[0]!.emitClose(4001);
    expect(h.timers).toEqual([]);

    const s = harness();
    s.link.stop();
    expect(s.sockets[0]!.closed).toBe(true);
    s.sockets[0]!.emitClose(1000);
    expect(s.timers).toEqual([]);
  });
});
