// "The player closes when done": a quit asked for while audio is being stored waits for it.
import { HardDriveDownload } from "lucide-preact";
import type { QuitWhileStoring } from "../../library/quit-while-storing";
import { Confirmation } from "./confirmation";

export function QuitWhileStoringDialog({ quit }: { quit: QuitWhileStoring }) {
  if (!quit.waiting.value) return null;
  return (
    <Confirmation
      name="quit-while-storing"
      icon={<HardDriveDownload size={40} />}
      heading={quit.storingText.value ?? "Saving changes…"}
      dismissLabel="Keep Open"
      confirmLabel="Quit Anyway"
      accent="orange"
      note="Quitting now loses the tracks not stored yet."
      onDismiss={() => quit.keepOpen()}
      onConfirm={() => quit.quitAnyway()}
    >
      The player closes when done.
    </Confirmation>
  );
}
