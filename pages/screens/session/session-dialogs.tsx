// The four session confirmations: pausing and skipping while music plays.
import { StepBack, StepForward, TriangleAlert } from "lucide-preact";
import { usePlayer } from "../app/app-context";
import { Confirmation } from "../dialogs/confirmation";

export function PauseSessionDialog() {
  const { controls } = usePlayer();
  if (!controls.dialogs.pauseSession.value) return null;
  return (
    <Confirmation
      name="pause-session"
      icon={<TriangleAlert size={22} />}
      beside
      heading="Pause Session?"
      dismissLabel="Continue Playing"
      confirmLabel="Pause Session"
      accent="orange"
      onDismiss={() => controls.dismiss("pauseSession")}
      onConfirm={() => controls.confirm("pauseSession")}
    >
      Are you sure you want to pause the current session? The routine will stop playing.
    </Confirmation>
  );
}

export function PausePlaybackDialog() {
  const { controls } = usePlayer();
  if (!controls.dialogs.pausePlayback.value) return null;
  return (
    <Confirmation
      name="pause-playback"
      icon={<TriangleAlert size={40} />}
      heading="Pause Playback?"
      dismissLabel="Cancel"
      confirmLabel="Yes, Pause"
      accent="orange"
      onDismiss={() => controls.dismiss("pausePlayback")}
      onConfirm={() => controls.confirm("pausePlayback")}
    >
      Are you sure you want to pause the current session?
    </Confirmation>
  );
}

export function SkipPreviousDialog() {
  const { controls } = usePlayer();
  if (!controls.dialogs.skipPrevious.value) return null;
  return (
    <Confirmation
      name="skip-previous"
      icon={<StepBack size={40} />}
      heading="Skip to Previous Track?"
      dismissLabel="Cancel"
      confirmLabel="Yes, Go Back"
      accent="cyan"
      onDismiss={() => controls.dismiss("skipPrevious")}
      onConfirm={() => controls.confirm("skipPrevious")}
    >
      Are you sure you want to go back to the previous track?
    </Confirmation>
  );
}

export function SkipNextDialog() {
  const { controls } = usePlayer();
  if (!controls.dialogs.skipNext.value) return null;
  return (
    <Confirmation
      name="skip-next"
      icon={<StepForward size={40} />}
      heading="Skip to Next Track?"
      dismissLabel="Cancel"
      confirmLabel="Yes, Skip"
      accent="gradient"
      onDismiss={() => controls.dismiss("skipNext")}
      onConfirm={() => controls.confirm("skipNext")}
    >
      Are you sure you want to skip to the next track?
    </Confirmation>
  );
}
