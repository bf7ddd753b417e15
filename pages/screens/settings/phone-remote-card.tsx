// The "Phone Remote" card of both settings forms: the switch, the address and its QR code, the
// port, the kind of code and "New Code".
import { Smartphone } from "lucide-preact";
import { useEffect, useMemo } from "preact/hooks";
import { renderSVG } from "uqr";
import { useScreens } from "../app/app-context";
import { Switch } from "../ui/controls";
import { phoneAddress, phonesConnectedText, portFrom, type CodeKind } from "./phone-remote";

const KINDS: ReadonlyArray<{ kind: CodeKind; label: string }> = [
  { kind: "control", label: "Control" },
  { kind: "view", label: "View Only" },
];

function QrCode({ address }: { address: string }) {
  const svg = useMemo(() => renderSVG(address, { border: 2 }), [address]);
  // The drawing is made here from the address alone.
  return <div class="remote-qr" data-remote-qr dangerouslySetInnerHTML={{ __html: svg }} />;
}

export function PhoneRemoteCard({ compact }: { compact: boolean }) {
  const remote = useScreens().phoneRemote;
  useEffect(() => remote.refresh(), [remote]);
  const status = remote.status.value;
  const kind = remote.kind.value;
  const on = status?.on ?? false;
  // Phones come and go by themselves: the count is asked again while the remote is on.
  useEffect(() => {
    if (!on) return;
    const timer = setInterval(remote.refresh, 5000);
    return () => clearInterval(timer);
  }, [remote, on]);
  const address = status && status.listening ? phoneAddress(status, kind) : null;
  return (
    <section class={`settings-card remote-card ${compact ? "compact" : ""}`} data-phone-remote>
      <h2 class="settings-card-title">
        <span class="settings-tile">
          <Smartphone size={compact ? 14 : 18} />
        </span>
        Phone Remote
      </h2>
      {!remote.available && <p class="remote-note">Only in the player's window.</p>}
      <div class="setting-row" data-setting="phoneRemote">
        <span class="setting-label">Phone Remote</span>
        <Switch label="Phone Remote" tone="pink" on={on} onToggle={() => remote.switchOn(!on)} />
      </div>
      <div class="setting-row">
        <span class="setting-label">Port</span>
        <input
          class="remote-port"
          type="number"
          min={1024}
          max={65535}
          aria-label="Remote port"
          data-remote-port
          value={status?.port ?? ""}
          onChange={(event) => {
            const port = portFrom(event.currentTarget.value);
            if (port !== null) remote.setPort(port);
            else if (status) event.currentTarget.value = String(status.port);
          }}
        />
      </div>
      <div class="setting-row">
        <span class="setting-label">Code</span>
        <div class="remote-kinds" role="radiogroup" aria-label="Kind of code">
          {KINDS.map((choice) => (
            <button
              key={choice.kind}
              type="button"
              role="radio"
              aria-checked={kind === choice.kind}
              class={`remote-kind ${kind === choice.kind ? "is-on" : ""}`}
              onClick={() => remote.chooseKind(choice.kind)}
            >
              {choice.label}
            </button>
          ))}
        </div>
      </div>
      {status?.error && (
        <p class="remote-note remote-error" role="alert" data-remote-error>
          {status.error}
        </p>
      )}
      {address && (
        <div class="remote-pairing">
          <QrCode address={address} />
          <p class="remote-address" data-remote-address>
            {address}
          </p>
          <p class="remote-note">{phonesConnectedText(status?.phones ?? 0)}</p>
        </div>
      )}
      <button type="button" class="remote-new-code" onClick={remote.newCode}>
        New Code
      </button>
    </section>
  );
}
