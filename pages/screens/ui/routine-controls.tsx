// The routine tools' small controls shared by the screens: the sheet's opener, the tempo badge and
// the panic stop's "Stop All".
import { Gauge, OctagonX, Scissors, SlidersHorizontal, Volume1 } from "lucide-preact";
import type { RoutineFields } from "../../library/routine";
import type { Track } from "../../library/track";
import { usePlayer } from "../app/app-context";
import { openRoutineSheet, tempoBadge } from "../dialogs/routine-sheet";
import { routineBadges, type RoutineBadgeKind } from "./routine-badges";
import "./routine-controls.css";

const BADGE_ICONS: Record<RoutineBadgeKind, typeof Gauge> = {
  trim: Scissors,
  tempo: Gauge,
  gain: Volume1,
};

/** A routine's trim, tempo and gain at a glance; nothing for a routine played as it comes. */
export function RoutineBadges({ track }: { track: RoutineFields & { durationSeconds: number } }) {
  const badges = routineBadges(track);
  if (badges.length === 0) return null;
  return (
    <span class="routine-badges">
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
  return (
    <button
      type="button"
      class="icon-button routine-open"
      title={ROUTINE_BUTTON_LABEL}
      aria-label={ROUTINE_BUTTON_LABEL}
      data-routine-open
      draggable={false}
      disabled={!track}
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
