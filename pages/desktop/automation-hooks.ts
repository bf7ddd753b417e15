// The one place the automation build (the player the account tests drive) puts what end-to-end
// tests read on the window. The flag is fixed when the pages are built: in the product build
// `AUTOMATION_BUILD` is false, every guarded call goes, and no hook's name is left in it.

/** What a test may read on the window in the automation build, and nowhere else. */
export type AutomationHook = "rivoLevelling" | "rivoLibrary" | "rivoPlayerAccount" | "rivoAccount";

export const AUTOMATION_BUILD = import.meta.env.VITE_RIVO_AUTOMATION_HOOKS === "true";

/** Puts `value` on `win` as `name` (unless one is there); returns the removal. */
export function exposeForAutomation(win: object, name: AutomationHook, value: unknown): () => void {
  if (!AUTOMATION_BUILD) return () => {};
  const target = win as Record<string, unknown>;
  if (target[name] !== undefined) return () => {};
  target[name] = value;
  return () => {
    if (target[name] === value) delete target[name];
  };
}
