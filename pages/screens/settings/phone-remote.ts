// The "Phone Remote" settings: the shell owns the listener, the port and the codes; this page asks
// it to switch, move the port or renew the codes, and shows the status it answers with (the
// address a phone opens, with its code in the fragment, so it never reaches a server log).
import { signal, type ReadonlySignal } from "@preact/signals-core";
import { shellBridge, type RemoteRequest } from "../../desktop/shell-bridge";

export interface RemoteStatus {
  on: boolean;
  listening: boolean;
  port: number;
  viewCode: string;
  controlCode: string;
  /** The machine's IPv4 addresses, the loopback one last. */
  addresses: string[];
  phones: number;
  error: string | null;
}

export type CodeKind = "control" | "view";

export const LOWEST_PORT = 1024;
export const HIGHEST_PORT = 65535;

const isText = (value: unknown): value is string => typeof value === "string";

/** The shell's answer as JSON text, or null for anything that is not a status. */
export function parseRemoteStatus(text: string): RemoteStatus | null {
  try {
    return remoteStatusOf(JSON.parse(text));
  } catch {
    return null;
  }
}

/** The shell's answer, or null for anything that is not a status. */
export function remoteStatusOf(value: unknown): RemoteStatus | null {
  if (typeof value !== "object" || value === null) return null;
  const v = value as Record<string, unknown>;
  if (typeof v.on !== "boolean" || typeof v.port !== "number") return null;
  return {
    on: v.on,
    listening: v.listening === true,
    port: v.port,
    viewCode: isText(v.viewCode) ? v.viewCode : "",
    controlCode: isText(v.controlCode) ? v.controlCode : "",
    addresses: Array.isArray(v.addresses) ? v.addresses.filter(isText) : [],
    phones: typeof v.phones === "number" ? v.phones : 0,
    error: isText(v.error) ? v.error : null,
  };
}

/** The address a phone opens: the first address of the local network, with the chosen code. */
export function phoneAddress(status: RemoteStatus, kind: CodeKind): string | null {
  const host = status.addresses[0];
  const code = kind === "control" ? status.controlCode : status.viewCode;
  if (!host || !code) return null;
  return `http://${host}:${status.port}/#token=${code}`;
}

/** How many phones are paired now, as Settings says it. */
export function phonesConnectedText(phones: number): string {
  return phones === 1 ? "1 phone connected" : `${phones} phones connected`;
}

/** A port typed by the coach, or null when it is not one the remote may use. */
export function portFrom(text: string): number | null {
  if (!/^\d{1,5}$/.test(text.trim())) return null;
  const port = Number(text);
  return port >= LOWEST_PORT && port <= HIGHEST_PORT ? port : null;
}

export interface PhoneRemote {
  /** False outside the player's window: there is no shell to listen. */
  available: boolean;
  status: ReadonlySignal<RemoteStatus | null>;
  kind: ReadonlySignal<CodeKind>;
  refresh(): void;
  switchOn(on: boolean): void;
  setPort(port: number): void;
  newCode(): void;
  chooseKind(kind: CodeKind): void;
}

export function createPhoneRemote(win: EventTarget): PhoneRemote {
  const status = signal<RemoteStatus | null>(null, { name: "phoneRemoteStatus" });
  const kind = signal<CodeKind>("control", { name: "phoneRemoteCodeKind" });
  const bridge = shellBridge(win);
  const available = bridge.listens;
  const ask = (request: RemoteRequest) => {
    if (!available) return;
    bridge.call("remoteSettings", request).then(
      (answer) => {
        const next = remoteStatusOf(answer);
        if (next) status.value = next;
      },
      (error: unknown) => console.warn("The phone remote did not answer:", error),
    );
  };
  return {
    available,
    status,
    kind,
    refresh: () => ask({ action: "query" }),
    switchOn: (on) => ask({ action: "switch", on }),
    setPort: (port) => ask({ action: "port", port }),
    newCode: () => ask({ action: "newCode" }),
    chooseKind: (next) => {
      kind.value = next;
    },
  };
}
