import { describe, expect, it } from "vitest";
import { fakeShellRelay } from "../../testing/fake-shell-relay";
import {
  createPhoneRemote,
  parseRemoteStatus,
  phoneAddress,
  phonesConnectedText,
  portFrom,
  type RemoteStatus,
} from "./phone-remote";

const STATUS: RemoteStatus = {
  on: true,
  listening: true,
  port: 8765,
  viewCode: "a".repeat(32),
  controlCode: "c".repeat(32),
  addresses: ["192.168.1.20", "127.0.0.1"],
  phones: 2,
  error: null,
};

describe("the remote's status", () => {
  it("reads the shell's answer", () => {
    expect(parseRemoteStatus(JSON.stringify(STATUS))).toEqual(STATUS);
  });

  it.each(["", "{", "null", '{"error":"not a remote request"}', '{"on":"yes","port":1}'])(
    "takes %s for no status",
    (text) => {
      expect(parseRemoteStatus(text)).toBeNull();
    },
  );

  it.each<[string, Partial<RemoteStatus>, "control" | "view", string | null]>([
    ["control", {}, "control", `http://192.168.1.20:8765/#token=${"c".repeat(32)}`],
    ["view only", {}, "view", `http://192.168.1.20:8765/#token=${"a".repeat(32)}`],
    [
      "loopback alone",
      { addresses: ["127.0.0.1"] },
      "control",
      `http://127.0.0.1:8765/#token=${"c".repeat(32)}`,
    ],
    ["no address", { addresses: [] }, "control", null],
    ["no code", { controlCode: "" }, "control", null],
  ])("the address for %s", (_what, change, kind, address) => {
    expect(phoneAddress({ ...STATUS, ...change }, kind)).toBe(address);
  });

  it.each([
    ["8765", 8765],
    ["1024", 1024],
    ["1023", null],
    ["65535", 65535],
    ["65536", null],
    ["80a", null],
    ["", null],
    ["1e4", null],
  ])("the port typed %s is %s", (text, port) => {
    expect(portFrom(text)).toBe(port);
  });
});

describe("the settings model", () => {
  it("asks the shell and shows each answer it gets", async () => {
    const answers: Array<() => Promise<unknown>> = [
      () => Promise.resolve(STATUS),
      () => Promise.reject(new Error("x")),
      () => Promise.resolve({ not: "a status" }),
    ];
    const relay = fakeShellRelay({ remoteSettings: () => answers.shift()!() });
    const remote = createPhoneRemote(relay.target);
    expect(remote.available).toBe(true);
    remote.switchOn(true);
    remote.setPort(9000);
    remote.newCode();
    expect(relay.called.remoteSettings).toEqual([
      { action: "switch", on: true },
      { action: "port", port: 9000 },
      { action: "newCode" },
    ]);
    // Every answer has come once the page's tasks have run.
    await new Promise((resolve) => setTimeout(resolve, 0));
    // An error answer and one that is no status leave the last status shown.
    expect(remote.status.value).toEqual(STATUS);
  });

  it("outside the player's window asks nothing", () => {
    const remote = createPhoneRemote(new EventTarget());
    expect(remote.available).toBe(false);
    remote.switchOn(true);
    expect(remote.status.value).toBeNull();
  });
});

describe("the count of paired phones", () => {
  it.each([
    [0, "0 phones connected"],
    [1, "1 phone connected"],
    [3, "3 phones connected"],
  ])("%i reads %s", (phones, text) => {
    expect(phonesConnectedText(phones)).toBe(text);
  });
});
