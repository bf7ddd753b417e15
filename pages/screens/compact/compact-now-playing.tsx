// The compact layout's now-playing section: guarded transport and the 50-bar strip.
import { Pause, Play, StepBack, StepForward } from "lucide-preact";
import { formatDuration } from "../../library/track";
import { clockFormat } from "../../playback/timing";
import { usePlayer } from "../app/app-context";
import { coverPosition } from "../coach/coach-text";
import { countingDown, playStatus } from "../now-playing/now-playing-text";
import { CompactSeekStrip } from "../now-playing/seek-strip-view";
import { Panel } from "../ui/controls";
import { RoutineButton, StopAllButton, TempoBadge } from "../ui/routine-controls";

export function CompactNowPlaying() {
  const { engine, controls, queueStore, settings, timing } = usePlayer();
  const { currentTrack } = queueStore;
  const s = engine.state;
  const track = currentTrack.value;
  if (!track) {
    return (
      <Panel class="compact-now-playing is-empty">
        <p class="compact-empty-title">No track playing</p>
        <p class="empty-line">Add tracks from Playlists tab</p>
      </Panel>
    );
  }
  const gap = {
    countdownActive: s.countdownActive.value,
    countdownRemaining: s.countdownRemaining.value,
    countdownShown: settings.settings.value.showCountdown,
  };
  const next = timing.upNext.value;
  const length = timing.routineLength.value || track.durationSeconds;
  return (
    <Panel class="compact-now-playing">
      {countingDown(gap) && (
        // The gap read from the floor: its seconds once, large, and the routine that follows.
        <div class="compact-gap" data-compact-gap>
          <p key={gap.countdownRemaining} class="compact-gap-digits countdown-flash">
            {gap.countdownRemaining}
          </p>
          <div class="compact-gap-next">
            <p class="small-caps pink">Up Next</p>
            <p class="compact-gap-title" data-text="compact-next">
              {next.title}
            </p>
            <p class="compact-gap-where">{coverPosition(next)}</p>
          </div>
        </div>
      )}
      <div class="compact-now-row">
        <div class="compact-now-titles">
          <p class="small-caps pink">Now Playing</p>
          <p class="compact-now-title ellipsis" data-text="compact-title">
            {track.title}
          </p>
          <p class="compact-now-status" data-text="compact-status">
            {countingDown(gap)
              ? "Finished"
              : playStatus({
                  ...gap,
                  isPlaying: s.isPlaying.value,
                  sessionActive: s.sessionActive.value,
                  position: s.shownSecond.value,
                  loading: s.loading.value,
                })}
          </p>
        </div>
        <div class="compact-transport">
          <button
            type="button"
            class="icon-button"
            aria-label="Previous"
            onClick={controls.guardedPrevious}
          >
            <StepBack size={20} />
          </button>
          <button
            type="button"
            class="compact-main-button"
            aria-label={s.isPlaying.value ? "Pause" : "Play"}
            // The engine reports a refused play itself.
            onClick={() => void controls.guardedStartOrPause()}
          >
            {s.isPlaying.value ? <Pause size={20} /> : <Play size={20} />}
          </button>
          <button
            type="button"
            class="icon-button"
            aria-label="Next"
            onClick={controls.guardedNext}
          >
            <StepForward size={20} />
          </button>
        </div>
      </div>
      <div class="compact-routine-row">
        <p class="compact-now-time">
          {`${clockFormat(timing.routineElapsed.value)} / ${formatDuration(length)}`}
        </p>
        <TempoBadge track={track} />
        <span class="compact-routine-tools">
          <StopAllButton />
          <RoutineButton track={track} />
        </span>
      </div>
      <CompactSeekStrip />
    </Panel>
  );
}
