// Keys while a dialog is open: Escape answers the topmost dialog with its safe (left) button, and
// Space leaves playback alone, as the question on the screen comes first. With no dialog open,
// Escape dismisses a notice that offers it (the import report); a notice never holds up Space.

interface DialogDocument {
  querySelectorAll(selector: string): ArrayLike<Element>;
}

const OPEN_DIALOGS = ".dialog-layer [data-dialog]";
const ESCAPABLE_NOTICE = "[data-escape-dismiss]";

export function dialogOpen(doc: DialogDocument): boolean {
  return doc.querySelectorAll(OPEN_DIALOGS).length > 0;
}

/** Listens for Escape on the window; returns the detach. */
export function listenForDialogKeys(win: Window): () => void {
  const listener = (event: KeyboardEvent) => {
    if (event.key !== "Escape") return;
    const open = win.document.querySelectorAll(OPEN_DIALOGS);
    const top = open[open.length - 1];
    const dismiss = top
      ? top.querySelector<HTMLButtonElement>(".dialog-button.dismiss")
      : win.document.querySelector<HTMLButtonElement>(ESCAPABLE_NOTICE);
    if (!dismiss) return;
    event.preventDefault();
    dismiss.click();
  };
  win.addEventListener("keydown", listener);
  return () => win.removeEventListener("keydown", listener);
}
