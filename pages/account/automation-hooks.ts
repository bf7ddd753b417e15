// The automation build exposes the account state and cloud elements to the end-to-end tests as
// `window.rivoAccount`, through the player's one place for such hooks. Every other build compiles
// this to nothing.
import { AUTOMATION_BUILD, exposeForAutomation } from "../desktop/automation-hooks";

export function installAutomationHooks(): void {
  if (!AUTOMATION_BUILD) return;
  const exposed = () => (window as unknown as { rivoAccount?: unknown }).rivoAccount !== undefined;
  if (exposed()) return;
  import("./automation-probe")
    .then((probe) => {
      // Another page of the frame may have put it there meanwhile: one probe, one library.
      if (!exposed()) exposeForAutomation(window, "rivoAccount", probe.createAutomationProbe());
    })
    .catch((error: unknown) => console.error("The account test hooks could not load:", error));
}
