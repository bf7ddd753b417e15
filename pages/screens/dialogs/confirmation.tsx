// Every confirmation of the player: an icon, a heading, a message, dismiss at the left and confirm
// at the right. A press on the dimmed area does nothing; Escape answers with the left button.
import type { ComponentChildren } from "preact";
import { useEffect, useRef } from "preact/hooks";
import "./confirmation.css";

export type Accent = "orange" | "cyan" | "gradient" | "danger";

interface ConfirmationProps {
  name: string;
  icon: ComponentChildren;
  heading: string;
  children: ComponentChildren;
  dismissLabel: string;
  confirmLabel: string;
  accent: Accent;
  /** A line under the message, apart from its fixed words (a count, a consequence). */
  note?: ComponentChildren;
  /** A choice that goes with the answer (a checkbox), under the message and note. */
  choice?: ComponentChildren;
  /** The icon in a disc beside the heading over a blurred backdrop, instead of all centred. */
  beside?: boolean;
  onDismiss(): void;
  onConfirm(): void;
}

export function Confirmation(props: ConfirmationProps) {
  const dismiss = useRef<HTMLButtonElement>(null);
  useEffect(() => dismiss.current?.focus({ preventScroll: true }), []);
  const heading = <h2 class="dialog-heading">{props.heading}</h2>;
  return (
    <div
      class={`dialog-backdrop confirmation-backdrop ${props.beside ? "is-blurred" : ""}`}
      data-dialog={props.name}
    >
      <div
        class={`dialog confirmation accent-${props.accent} ${props.beside ? "is-beside" : ""}`}
        role="alertdialog"
        aria-modal="true"
        aria-label={props.heading}
      >
        {props.beside ? (
          <div class="confirmation-head">
            <span class="confirmation-disc">{props.icon}</span>
            {heading}
          </div>
        ) : (
          <>
            <div class="dialog-icon confirmation-icon">{props.icon}</div>
            {heading}
          </>
        )}
        <div class="dialog-text">{props.children}</div>
        {props.note && <p class="confirmation-note dialog-note">{props.note}</p>}
        {props.choice}
        <div class="dialog-buttons">
          {/* The safe answer is the default: Enter or Space on a fresh dialog dismisses it. */}
          <button
            type="button"
            class="dialog-button dismiss"
            onClick={props.onDismiss}
            ref={dismiss}
          >
            {props.dismissLabel}
          </button>
          <button
            type="button"
            class={`dialog-button confirm confirm-${props.accent}`}
            onClick={props.onConfirm}
          >
            {props.confirmLabel}
          </button>
        </div>
      </div>
    </div>
  );
}
