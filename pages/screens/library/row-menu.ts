// Which sidebar playlist row has its actions open: one at a time, closed by choosing an action,
// by its own button again, or by a press anywhere else. Framework-free.
import { signal, type ReadonlySignal } from "@preact/signals-core";

export interface RowMenu {
  openRowMenu: ReadonlySignal<string | null>;
  toggleRowMenu(playlistId: string): void;
  closeRowMenu(): void;
}

export function createRowMenu(): RowMenu {
  const openRowMenu = signal<string | null>(null, { name: "openRowMenu" });
  return {
    openRowMenu,
    toggleRowMenu(playlistId) {
      openRowMenu.value = openRowMenu.value === playlistId ? null : playlistId;
    },
    closeRowMenu() {
      openRowMenu.value = null;
    },
  };
}

/** A press outside the open row's own element closes its actions. */
export function closeOnPressOutside(
  doc: Document,
  menu: Pick<RowMenu, "closeRowMenu">,
  inside: () => Element | null,
): () => void {
  const press = (event: Event) => {
    const target = event.target as Node | null;
    if (target && inside()?.contains(target)) return;
    menu.closeRowMenu();
  };
  doc.addEventListener("pointerdown", press, true);
  return () => doc.removeEventListener("pointerdown", press, true);
}
