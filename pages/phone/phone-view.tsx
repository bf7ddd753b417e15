// The phone page: the routine and its clock, the countdown, the round and what plays next, large,
// with the session's buttons below; pausing or skipping a routine that plays asks here first.
import type { Signal } from "@preact/signals";
import {
  clock,
  linkLine,
  mainLabel,
  nextLabel,
  nextLine,
  placeLine,
  QUESTIONS,
  type Button,
  type PhoneModel,
} from "./phone-model";

interface PhoneViewProps {
  model: Signal<PhoneModel>;
  press(button: Button): void;
  confirm(): void;
  dismiss(): void;
}

function Session({ model }: { model: PhoneModel }) {
  const state = model.state;
  if (!state) return <p class="phone-title">Waiting for the player…</p>;
  const counting = state.status === "countdown" && state.countdown !== null;
  return (
    <>
      <p class="phone-status" data-phone="status">
        {state.status === "complete" ? "Session complete" : state.status}
      </p>
      <h1 class="phone-title" data-phone="title">
        {state.title || "No routine"}
      </h1>
      {counting ? (
        <>
          <p class="phone-countdown" data-phone="countdown">
            {state.countdown}
          </p>
          {state.held && (
            <p class="phone-held" data-phone="held">
              Countdown held
            </p>
          )}
        </>
      ) : (
        <p class="phone-clock" data-phone="clock">
          {clock(state.position)}
          {state.duration > 0 && <span class="dim">{` / ${clock(state.duration)}`}</span>}
        </p>
      )}
      <p class="phone-place" data-phone="place">
        {placeLine(state)}
      </p>
      <p class="phone-next" data-phone="next">
        <span class="dim">Next: </span>
        {nextLine(state)}
      </p>
    </>
  );
}

function Buttons({ model, press }: { model: PhoneModel; press(button: Button): void }) {
  if (!model.control) return <p class="phone-note">View only</p>;
  const disabled = model.link !== "open";
  return (
    <div class="phone-buttons">
      <button
        type="button"
        class="phone-button main"
        disabled={disabled}
        onClick={() => press("main")}
      >
        {mainLabel(model.state)}
      </button>
      <button
        type="button"
        class="phone-button"
        disabled={disabled}
        onClick={() => press("previous")}
      >
        Previous
      </button>
      <button type="button" class="phone-button" disabled={disabled} onClick={() => press("next")}>
        {nextLabel(model.state)}
      </button>
      <button
        type="button"
        class="phone-button stop"
        disabled={disabled}
        onClick={() => press("stopAll")}
      >
        Stop All
      </button>
    </div>
  );
}

export function PhoneView({ model, press, confirm, dismiss }: PhoneViewProps) {
  const m = model.value;
  const line = linkLine(m.link);
  const question = m.asking ? QUESTIONS[m.asking] : null;
  return (
    <main class="phone">
      {line && (
        <p class="phone-link" role="status" data-phone="link">
          {line}
        </p>
      )}
      <Session model={m} />
      {m.notice && (
        <p class="phone-note" role="alert">
          {m.notice}
        </p>
      )}
      <Buttons model={m} press={press} />
      {question && (
        <div class="phone-ask" role="dialog" aria-label={question.title}>
          <p class="phone-ask-title">{question.title}</p>
          <button type="button" class="phone-button" onClick={dismiss}>
            Cancel
          </button>
          <button type="button" class="phone-button main" onClick={confirm}>
            {question.yes}
          </button>
        </div>
      )}
    </main>
  );
}
