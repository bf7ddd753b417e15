// Small controls the screens share: steppers, switches and card headings.
import type { ComponentChildren } from "preact";
import { Minus, Plus } from "lucide-preact";

interface StepperProps {
  value: string;
  onMinus(): void;
  onPlus(): void;
  /** Minus and plus as text ("−", "+") or as small icons. */
  glyphs?: "text" | "icons";
  label: string;
  class?: string;
}

export function Stepper({
  value,
  onMinus,
  onPlus,
  glyphs = "text",
  label,
  class: cls,
}: StepperProps) {
  return (
    <div class={`stepper ${cls ?? ""}`} data-stepper={label}>
      <button type="button" class="stepper-button" aria-label={`${label} down`} onClick={onMinus}>
        {glyphs === "text" ? "\u2212" : <Minus size={13} strokeWidth={2.5} />}
      </button>
      <span class="stepper-value">{value}</span>
      <button type="button" class="stepper-button" aria-label={`${label} up`} onClick={onPlus}>
        {glyphs === "text" ? "+" : <Plus size={13} strokeWidth={2.5} />}
      </button>
    </div>
  );
}

interface SwitchProps {
  on: boolean;
  onToggle(): void;
  label: string;
  tone?: "cyan" | "pink";
}

export function Switch({ on, onToggle, label, tone = "cyan" }: SwitchProps) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={on}
      aria-label={label}
      class={`switch switch-${tone} ${on ? "is-on" : ""}`}
      onClick={onToggle}
    >
      <span class="switch-knob" />
    </button>
  );
}

export function Panel({ class: cls, children }: { class?: string; children: ComponentChildren }) {
  return <section class={`panel ${cls ?? ""}`}>{children}</section>;
}
