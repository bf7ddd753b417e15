// The four session confirmations: pausing and skipping while music plays. One table of texts and
// looks; each dialog opens on its own flag of the session controls.
import { ListMusic, StepBack, StepForward, TriangleAlert } from "lucide-preact";
import type { ComponentChildren, ComponentType } from "preact";
import type { SessionDialog } from "../../playback/inputs/session-controls";
import { usePlayer } from "../app/app-context";
import { Confirmation, type Accent } from "../dialogs/confirmation";

interface SessionDialogLook {
  name: string;
  icon: ComponentChildren;
  beside?: boolean;
  heading: string;
  text: string;
  dismissLabel: string;
  confirmLabel: string;
  accent: Accent;
}

const LOOKS: Record<SessionDialog, SessionDialogLook> = {
  pauseSession: {
    name: "pause-session",
    icon: <TriangleAlert size={22} />,
    beside: true,
    heading: "Pause Session?",
    text: "Are you sure you want to pause the current session? The routine will stop playing.",
    dismissLabel: "Continue Playing",
    confirmLabel: "Pause Session",
    accent: "orange",
  },
  pausePlayback: {
    name: "pause-playback",
    icon: <TriangleAlert size={40} />,
    heading: "Pause Playback?",
    text: "Are you sure you want to pause the current session?",
    dismissLabel: "Cancel",
    confirmLabel: "Yes, Pause",
    accent: "orange",
  },
  skipPrevious: {
    name: "skip-previous",
    icon: <StepBack size={40} />,
    heading: "Skip to Previous Track?",
    text: "Are you sure you want to go back to the previous track?",
    dismissLabel: "Cancel",
    confirmLabel: "Yes, Go Back",
    accent: "cyan",
  },
  skipNext: {
    name: "skip-next",
    icon: <StepForward size={40} />,
    heading: "Skip to Next Track?",
    text: "Are you sure you want to skip to the next track?",
    dismissLabel: "Cancel",
    confirmLabel: "Yes, Skip",
    accent: "gradient",
  },
  playOther: {
    name: "play-other",
    icon: <ListMusic size={40} />,
    heading: "Play Another Track?",
    text: "Are you sure you want to stop the current track and play this one?",
    dismissLabel: "Cancel",
    confirmLabel: "Yes, Play",
    accent: "gradient",
  },
};

function sessionDialog(dialog: SessionDialog): ComponentType {
  const { text, ...look } = LOOKS[dialog];
  return function SessionConfirmation() {
    const { controls } = usePlayer();
    if (!controls.dialogs[dialog].value) return null;
    return (
      <Confirmation
        {...look}
        onDismiss={() => controls.dismiss(dialog)}
        onConfirm={() => controls.confirm(dialog)}
      >
        {text}
      </Confirmation>
    );
  };
}

export const PauseSessionDialog = sessionDialog("pauseSession");
export const PausePlaybackDialog = sessionDialog("pausePlayback");
export const SkipPreviousDialog = sessionDialog("skipPrevious");
export const SkipNextDialog = sessionDialog("skipNext");
export const PlayOtherDialog = sessionDialog("playOther");
