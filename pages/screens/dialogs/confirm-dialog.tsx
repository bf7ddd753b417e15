// A two-button confirmation: dismiss at the left, confirm at the right, everything beneath dimmed.
import type { ComponentChildren } from "preact";

interface ConfirmDialogProps {
  name: string;
  icon: ComponentChildren;
  heading: string;
  children: ComponentChildren;
  dismissLabel: string;
  confirmLabel: string;
  onDismiss(): void;
  onConfirm(): void;
  tone?: "gradient" | "danger";
}

export function ConfirmDialog(props: ConfirmDialogProps) {
  return (
    <div class="dialog-backdrop" data-dialog={props.name}>
      <div class="dialog" role="alertdialog" aria-modal="true" aria-label={props.heading}>
        <div class="dialog-icon">{props.icon}</div>
        <h2 class="dialog-heading">{props.heading}</h2>
        <div class="dialog-text">{props.children}</div>
        <div class="dialog-buttons">
          <button type="button" class="dialog-button dismiss" onClick={props.onDismiss}>
            {props.dismissLabel}
          </button>
          <button
            type="button"
            class={`dialog-button confirm ${props.tone === "danger" ? "danger" : ""}`}
            onClick={props.onConfirm}
          >
            {props.confirmLabel}
          </button>
        </div>
      </div>
    </div>
  );
}
