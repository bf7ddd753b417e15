// The routine tools' small controls shared by the screens: the sheet's opener, the tempo badge and
// the panic stop's "Stop All".
import { isTimer } from "../../library/timer-fields";
import {
  Clock,
  Gauge,
  OctagonX,
  Scissors,
  SlidersHorizontal,
  TimerOff,
  Volume1,
} from "lucide-preact";
import { meetCheck, rulesFor, type MeetRoutine } from "../../library/meet-check";
import type { Track } from "../../library/track";
import { useLibrary, usePlayer, useScreens } from "../app/app-context";
import { tempoBadge } from "../dialogs/routine-sheet";
import { meetBadges, type MeetBadge } from "./meet-badges";
import { routineBadges, type RoutineBadgeKind } from "./routine-badges";
import "./routine-controls.css";

const BADGE_ICONS: Record<RoutineBadgeKind, typeof Gauge> = {
  trim: Scissors,
  tempo: Gauge,
  gain: Volume1,
};

/** The meet's verdict and the lead-in, as one mark each. */
export function MeetBadgeList({ badges }: { badges: readonly MeetBadge[] }) {
  return (
    <>
      {badges.map(({ kind, text, label }) => {
        const Icon = kind === "lead-in" ? TimerOff : Clock;
        return (
          <span
            key={kind}
            class={`routine-badge meet-badge is-${kind}`}
            title={label}
            data-meet-badge={kind}
          >
            <Icon size={11} aria-hidden="true" />
            <span aria-hidden="true">{text}</span>
            <span class="visually-hidden">{label}</span>
          </span>
        );
      })}
    </>
  );
}

/** The meet's marks for a routine held to a rule (its own or its playlist's); nothing else. */
function useMeetBadges(track: MeetRoutine & { id: string }): MeetBadge[] {
  const { savedPlaylists } = useLibrary();
  const { analyser } = usePlayer();
  const stretches = track.silentStretches ?? analyser.analysisOf(track)?.silentStretches;
  const measured = stretches ? { ...track, silentStretches: stretches } : track;
  return meetBadges(meetCheck(measured, rulesFor(track, savedPlaylists.value)));
}

/**
 * A routine's meet verdict first (it matters most when a row is narrow), then its trim, tempo and
 * gain; nothing for a routine played as it comes and held to no rule.
 */
export function RoutineBadges({ track }: { track: MeetRoutine & { id: string } }) {
  const meet = useMeetBadges(track);
  const badges = routineBadges(track);
  if (badges.length === 0 && meet.length === 0) return null;
  return (
    <span class="routine-badges">
      <MeetBadgeList badges={meet} />
      {badges.map(({ kind, text, label }) => {
        const Icon = BADGE_ICONS[kind];
        return (
          <span
            key={kind}
            class={`routine-badge is-${kind}`}
            title={label}
            data-routine-badge={kind}
          >
            <Icon size={11} aria-hidden="true" />
            <span aria-hidden="true">{text}</span>
            <span class="visually-hidden">{label}</span>
          </span>
        );
      })}
    </span>
  );
}

export const ROUTINE_BUTTON_LABEL = "Routine settings";

export function RoutineButton({ track, size = 18 }: { track: Track | null; size?: number }) {
  const screens = useScreens();
  const { openRoutineSheet } = screens.routineSheet;
  return (
    <button
      type="button"
      class="icon-button routine-open"
      title={ROUTINE_BUTTON_LABEL}
      aria-label={ROUTINE_BUTTON_LABEL}
      data-routine-open
      draggable={false}
      disabled={!track || isTimer(track)}
      onClick={(event) => {
        // A row press would play the track.
        event.stopPropagation();
        if (track) openRoutineSheet(track);
      }}
    >
      <SlidersHorizontal size={size} />
    </button>
  );
}

export function TempoBadge({ track }: { track: Track | null }) {
  const text = tempoBadge(track);
  if (!text) return null;
  return (
    <span class="tempo-badge" data-tempo-badge>
      <Gauge size={13} />
      {text}
    </span>
  );
}

/** Stops all sound with a one-second fade; there is nothing to stop while all is quiet. */
export function StopAllButton() {
  const { engine } = usePlayer();
  const { isPlaying, countdownActive } = engine.state;
  return (
    <button
      type="button"
      class="stop-all"
      data-stop-all
      title="Stop all sound (Esc)"
      disabled={!isPlaying.value && !countdownActive.value}
      onClick={() => void engine.send({ type: "panicStop" })}
    >
      <OctagonX size={16} />
      Stop All
    </button>
  );
}
