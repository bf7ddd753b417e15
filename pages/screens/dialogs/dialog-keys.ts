// Escape, the way out. An open dialog is answered first, with its safe (left) button: the question
// on the screen comes first. Then, while anything sounds, Escape stops all sound (the panic stop),
// before it would dismiss a notice: a coach reaching for Escape with music playing wants silence.
// Without sound, it dismisses a notice that offers it (the import report). Space leaves playback
// alone while a dialog is open; a notice never holds up Space.

interface DialogDocument {
  querySelectorAll(selector: string): ArrayLike<Element>;
}

const OPEN_DIALOGS = ".dialog-layer [data-dialog]";
const ESCAPABLE_NOTICE = "[data-escape-dismiss]";

export function dialogOpen(doc: DialogDocument): boolean {
  return doc.querySelectorAll(OPEN_DIALOGS).length > 0;
}

export type EscapeAction = "answer-dialog" | "stop-all" | "dismiss-notice" | null;

export interface EscapeSituation {
  dialogOpen: boolean;
  /** Music or the countdown's beeps are sounding. */
  sounding: boolean;
  noticeOpen: boolean;
}

/** What Escape does now; every later use of the key takes its place in this order. */
export function escapeAction(situation: EscapeSituation): EscapeAction {
  if (situation.dialogOpen) return "answer-dialog";
  if (situation.sounding) return "stop-all";
  if (situation.noticeOpen) return "dismiss-notice";
  return null;
}

export interface PanicStop {
  sounding(): boolean;
  stop(): void;
}

const SILENT: PanicStop = { sounding: () => false, stop: () => {} };

/** Listens for Escape on the window; returns the detach. */
export function listenForDialogKeys(win: Window, panic: PanicStop = SILENT): () => void {
  const listener = (event: KeyboardEvent) => {
    if (event.key !== "Escape") return;
    const doc = win.document;
    const open = doc.querySelectorAll(OPEN_DIALOGS);
    const notice = doc.querySelector<HTMLButtonElement>(ESCAPABLE_NOTICE);
    const action = escapeAction({
      dialogOpen: open.length > 0,
      sounding: panic.sounding(),
      noticeOpen: notice !== null,
    });
    if (action === "stop-all") {
      event.preventDefault();
      panic.stop();
      return;
    }
    const dismiss =
      action === "answer-dialog"
        ? open[open.length - 1]!.querySelector<HTMLButtonElement>(".dialog-button.dismiss")
        : action === "dismiss-notice"
          ? notice
          : null;
    if (!dismiss) return;
    event.preventDefault();
    dismiss.click();
  };
  win.addEventListener("keydown", listener);
  return () => win.removeEventListener("keydown", listener);
}
