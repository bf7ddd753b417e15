// The test build exposes the account state and cloud elements to the end-to-end tests as
// `window.rivoAccount`. Every other build compiles this to nothing.

export function installAutomationHooks(): void {
  if (import.meta.env.VITE_RIVO_AUTOMATION_HOOKS !== "true") return;
  const target = window as unknown as { rivoAccount?: unknown };
  if (target.rivoAccount) return;
  import("./automation-probe")
    .then((probe) => {
      target.rivoAccount ??= probe.createAutomationProbe();
    })
    .catch((error: unknown) => console.error("The account test hooks could not load:", error));
}
