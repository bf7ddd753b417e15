// Focus is never lost. Tab at the last control comes round to the first (Shift+Tab the other
// way) instead of leaving the page for the window's header, where nothing shows it. An open
// dialog, or the Coach View, holds the focus while it is up; when it closes the focus goes back
// to the control that had it before (or the first control, when that one has gone). A control
// that goes while it has the focus hands it to the one that had it before.

/** What the keyboard can reach, before visibility is checked. */
export const TABBABLE =
  'a[href], button:not(:disabled), input:not(:disabled):not([type="hidden"]), ' +
  'select:not(:disabled), textarea:not(:disabled), [tabindex]:not([tabindex="-1"])';

/**
 * What may hold the focus while up; the last in the document lies on top. The Coach View's gap
 * cover has no control: the focus rests on the cover itself, so nothing beneath can be pressed.
 */
export const FOCUS_SCOPES =
  '[aria-modal="true"], [data-coach-view], [data-coach-cover], [data-coach-complete]';

/**
 * Where Tab takes the focus among `count` controls from position `current` (-1: outside them),
 * or null when the web view's own order takes it there.
 */
export function cycleIndex(count: number, current: number, backwards: boolean): number | null {
  if (count === 0) return null;
  if (current < 0) return backwards ? count - 1 : 0;
  if (!backwards && current === count - 1) return 0;
  if (backwards && current === 0) return count - 1;
  return null;
}

function shown(element: HTMLElement): boolean {
  if (element.getClientRects().length === 0) return false;
  if (element.closest('[inert], [aria-hidden="true"]')) return false;
  return getComputedStyle(element).visibility !== "hidden";
}

export function topScope(doc: Document): HTMLElement {
  const scopes = doc.querySelectorAll<HTMLElement>(FOCUS_SCOPES);
  return scopes[scopes.length - 1] ?? doc.body;
}

export function tabbables(scope: HTMLElement): HTMLElement[] {
  return [...scope.querySelectorAll<HTMLElement>(TABBABLE)].filter(shown);
}

interface Opened {
  scope: HTMLElement;
  returnTo: HTMLElement | null;
}

/** Attaches the keeper to the window; returns the detach. */
export function keepFocus(win: Window): () => void {
  const doc = win.document;
  // The last few controls that had the focus, newest last.
  let trail: HTMLElement[] = [];
  const opened: Opened[] = [];
  let top: HTMLElement = topScope(doc);

  const focus = (element: HTMLElement | undefined | null) =>
    element?.focus({ preventScroll: false });

  const onFocusIn = (event: FocusEvent) => {
    const target = event.target;
    if (!(target instanceof HTMLElement)) return;
    trail = [...trail.filter((e) => e !== target), target].slice(-8);
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== "Tab" || event.ctrlKey || event.altKey || event.metaKey) return;
    const scope = topScope(doc);
    const list = tabbables(scope);
    const active = doc.activeElement as HTMLElement | null;
    if (list.length === 0 && scope !== doc.body) {
      event.preventDefault();
      focus(scope);
      return;
    }
    const target = cycleIndex(list.length, active ? list.indexOf(active) : -1, event.shiftKey);
    if (target === null) return;
    event.preventDefault();
    focus(list[target]);
  };

  const settle = () => {
    const now = topScope(doc);
    if (now === top) {
      keepAfterRemoval(now);
      return;
    }
    top = now;
    const below = opened.findIndex((o) => o.scope === now);
    if (below >= 0 || now === doc.body) {
      // A dialog closed: back to where the coach was before it opened.
      const closed = opened.splice(below + 1);
      const active = doc.activeElement as HTMLElement | null;
      if (active && active !== doc.body && active.isConnected && now.contains(active)) return;
      const back = closed
        .map((o) => o.returnTo)
        .find((e) => e !== null && e.isConnected && now.contains(e) && shown(e));
      focus(back ?? tabbables(now)[0]);
      return;
    }
    const returnTo = [...trail].reverse().find((e) => e.isConnected && !now.contains(e)) ?? null;
    opened.push({ scope: now, returnTo });
    // The dialog may focus its own default answer as it draws; if it does not, its first control.
    win.requestAnimationFrame(() => {
      if (topScope(doc) !== now || now.contains(doc.activeElement)) return;
      focus(tabbables(now)[0] ?? now);
    });
  };

  // The control that had the focus went (a menu closed, a card deleted): back to the last one
  // that still stands, so the next Tab goes on from there rather than from the page's top.
  function keepAfterRemoval(scope: HTMLElement): void {
    const active = doc.activeElement;
    if (active !== null && active !== doc.body) return;
    const last = trail[trail.length - 1];
    if (!last || last.isConnected) return;
    const back = [...trail].reverse().find((e) => e.isConnected && scope.contains(e) && shown(e));
    focus(back ?? tabbables(scope)[0]);
  }

  const observer = new MutationObserver(settle);
  observer.observe(doc.body, { childList: true, subtree: true });
  doc.addEventListener("focusin", onFocusIn);
  win.addEventListener("keydown", onKeyDown);
  return () => {
    observer.disconnect();
    doc.removeEventListener("focusin", onFocusIn);
    win.removeEventListener("keydown", onKeyDown);
  };
}
