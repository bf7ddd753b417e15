import { X } from "lucide-preact";
import { SLEPT_TEXT } from "../../desktop/awake";
import { useScreens } from "../app/app-context";

// What the computer did to the session: it slept, or the chosen speaker went. Over every screen,
// the Coach View too, so the coach sees why the music stopped or comes from elsewhere.
export function DesktopNotices() {
  const { awakeWatch, soundOutputs } = useScreens();
  const watch = awakeWatch.value;
  const slept = watch?.slept.value ?? false;
  const lost = soundOutputs.value?.lost.value ?? null;
  if (!slept && lost === null) return null;
  return (
    <div class="desktop-notices">
      {slept && (
        <div class="desktop-notice" role="alert" data-slept-notice>
          <span class="desktop-notice-text">{SLEPT_TEXT}</span>
          <button
            type="button"
            class="skip-notice-dismiss"
            aria-label="Dismiss"
            onClick={() => watch?.dismiss()}
          >
            <X size={14} aria-hidden="true" />
          </button>
        </div>
      )}
      {lost !== null && (
        <div class="desktop-notice" role="alert" data-output-lost>
          <span class="desktop-notice-text">{lost}</span>
        </div>
      )}
    </div>
  );
}
