import { X } from "lucide-preact";
import { usePlayer } from "../app/app-context";

// The session carried on past a track that would not play; the coach should know which one.
export function SkipNotice() {
  const { engine } = usePlayer();
  const track = engine.state.skippedTrack.value;
  if (!track) return null;
  return (
    <div class="skip-notice" role="alert" data-skip-notice>
      <span class="skip-notice-text">{`Skipped "${track.title}": it could not be played`}</span>
      <button
        type="button"
        class="skip-notice-dismiss"
        aria-label="Dismiss"
        onClick={() => void engine.send({ type: "dismissSkipped" })}
      >
        <X size={14} aria-hidden="true" />
      </button>
    </div>
  );
}
