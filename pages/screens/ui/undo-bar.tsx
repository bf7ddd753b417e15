// "Undo" for the coach's last clear or deletion, above the bottom bar while the window is open.
import { Undo2 } from "lucide-preact";
import { useLibrary } from "../app/app-context";
import "./undo-bar.css";

export function UndoBar() {
  const { undo } = useLibrary();
  const offer = undo.offer.value;
  if (!offer) return null;
  return (
    <div class="undo-bar" role="status" data-undo-offer>
      <span class="undo-text ellipsis" data-text="undo">
        {offer.text}
      </span>
      <button type="button" class="undo-button" data-undo onClick={() => undo.undo()}>
        <Undo2 size={15} aria-hidden="true" />
        Undo
      </button>
    </div>
  );
}
