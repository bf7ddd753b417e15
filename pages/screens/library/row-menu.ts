// Which sidebar playlist row has its actions open: one at a time, closed by choosing an action,
// by its own button again, or by a press anywhere else. Framework-free.
import { signal } from "@preact/signals-core";

export const openRowMenu = signal<string | null>(null, { name: "openRowMenu" });

export function toggleRowMenu(playlistId: string): void {
  openRowMenu.value = openRowMenu.value === playlistId ? null : playlistId;
}

export function closeRowMenu(): void {
  openRowMenu.value = null;
}

/** A press outside the open row's own element closes its actions. */
export function closeOnPressOutside(doc: Document, inside: () => Element | null): () => void {
  const press = (event: Event) => {
    const target = event.target as Node | null;
    if (target && inside()?.contains(target)) return;
    closeRowMenu();
  };
  doc.addEventListener("pointerdown", press, true);
  return () => doc.removeEventListener("pointerdown", press, true);
}
