import type { ReadonlySignal } from "@preact/signals";

// Large and high on the screen, above the Coach View too: the coach reads it from the floor.
export function KeyHint({ hint }: { hint: ReadonlySignal<string | null> }) {
  const text = hint.value;
  if (text === null) return null;
  return (
    <div class="key-hint" role="status" data-key-hint>
      {text}
    </div>
  );
}
