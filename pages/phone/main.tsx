// The phone page's entry: reads the code from the address, opens the channel and draws.
import { signal } from "@preact/signals";
import { render } from "preact";
import {
  channelAddress,
  codeFrom,
  confirmed,
  INITIAL_MODEL,
  linkClosed,
  pressed,
  received,
  retries,
  retryDelayMs,
  type Button,
  type PhoneModel,
} from "./phone-model";
import { startPhoneLink, type PhoneLink } from "./phone-link";
import { PhoneView } from "./phone-view";
import "./phone.css";

/** Builds the page's one model and link, and draws. */
function startPhonePage(): void {
  const model = signal<PhoneModel>(INITIAL_MODEL);
  const code = codeFrom(location.hash);
  let link: PhoneLink | null = null;

  if (code) {
    link = startPhoneLink({
      address: channelAddress(location, code),
      open: (address) => new WebSocket(address),
      onMessage: (text) => (model.value = received(model.value, text)),
      onClose: (closeCode) => {
        model.value = linkClosed(model.value, closeCode);
        return retries(model.value);
      },
      delayMs: retryDelayMs,
      setTimeout: (run, ms) => window.setTimeout(run, ms),
    });
  } else {
    model.value = { ...model.value, link: "noCode" };
  }

  const sendCommand = (command: string | null) => {
    if (command) link?.send(JSON.stringify({ type: "command", command }));
  };

  function press(button: Button) {
    const next = pressed(model.value, button);
    model.value = next.model;
    sendCommand(next.send);
  }

  function confirm() {
    const next = confirmed(model.value);
    model.value = next.model;
    sendCommand(next.send);
  }

  function dismiss() {
    model.value = { ...model.value, asking: null };
  }

  render(
    <PhoneView model={model} press={press} confirm={confirm} dismiss={dismiss} />,
    document.getElementById("phone")!,
  );
}

startPhonePage();
