// The wide layout's now-playing card with its clock, transport, seek strip and volume.
import {
  Check,
  Expand,
  Music,
  Pause,
  Play,
  StepBack,
  StepForward,
  Volume2,
  VolumeX,
} from "lucide-preact";
import { usePlayer, useScreens } from "../app/app-context";
import { fullscreenButtonLabel } from "../coach/fullscreen-mode";
import { Panel } from "../ui/controls";
import { RoutineButton, StopAllButton, TempoBadge } from "../ui/routine-controls";
import {
  bigClockText,
  cardHeading,
  countingDown,
  mainButtonFace,
  nothingToPlay,
  playStatus,
} from "./now-playing-text";
import { WideSeekStrip } from "./seek-strip-view";
import { VolumeBox } from "./volume-box";

export function NowPlayingCard() {
  const screens = useScreens();
  const { fullscreenActive, toggleFullscreenMode } = screens.coach;
  const { engine, controls, queueStore, settings, timing } = usePlayer();
  const { currentTrack, queue } = queueStore;
  const s = engine.state;
  const track = currentTrack.value;
  const fullscreenLabel = fullscreenButtonLabel(fullscreenActive.value);
  const gap = {
    countdownActive: s.countdownActive.value,
    countdownRemaining: s.countdownRemaining.value,
    countdownShown: settings.settings.value.showCountdown,
  };
  const face = mainButtonFace(s.isPlaying.value);
  const heading = cardHeading(track, s.countdownActive.value, timing.upNext.value);
  return (
    <Panel class="now-playing-card">
      <div class="now-playing-head">
        <h2 class="gradient-text small-caps">NOW PLAYING</h2>
        <div class="now-playing-tools">
          <RoutineButton track={track} />
          <button
            type="button"
            class={`icon-button mute-button ${s.muted.value ? "is-muted" : ""}`}
            aria-label={s.muted.value ? "Unmute" : "Mute"}
            onClick={engine.toggleMute}
          >
            {s.muted.value ? <VolumeX size={18} /> : <Volume2 size={18} />}
          </button>
          <VolumeBox />
          <button
            type="button"
            class="icon-button"
            title={fullscreenLabel}
            aria-label={fullscreenLabel}
            data-fullscreen-button
            onClick={toggleFullscreenMode}
          >
            <Expand size={18} />
          </button>
        </div>
      </div>
      <div class="now-playing-track">
        <span class="music-tile">
          <Music size={22} />
        </span>
        <div class="now-playing-titles">
          <p
            class={`now-playing-title ellipsis ${heading.line && track ? "is-next" : ""}`}
            data-text="title"
          >
            {heading.title}
          </p>
          <p class="now-playing-sub">
            {heading.line ??
              playStatus({
                ...gap,
                isPlaying: s.isPlaying.value,
                loading: s.loading.value,
                sessionActive: s.sessionActive.value,
                position: s.shownSecond.value,
              })}
          </p>
          <TempoBadge track={track} />
        </div>
        <StopAllButton />
      </div>
      <p
        class={`big-clock ${countingDown(gap) ? "countdown-flash is-countdown" : ""}`}
        data-text="big-clock"
      >
        {bigClockText({
          ...gap,
          // The routine's own clock, from its start point.
          position: timing.routineElapsed.value,
          isPlaying: s.isPlaying.value,
        })}
      </p>
      <div class="transport">
        <button
          type="button"
          class="icon-button transport-step"
          aria-label="Previous"
          onClick={controls.guardedPrevious}
        >
          <StepBack size={22} />
        </button>
        <button
          type="button"
          class="main-button"
          data-main-button
          aria-label={face.kind === "pause" ? "Pause" : "Play"}
          disabled={nothingToPlay(track !== null, queue.value.length)}
          // The engine reports a refused play itself.
          onClick={() => void controls.tapStartOrPause()}
        >
          {face.kind === "pause" ? <Pause size={28} /> : <Play size={28} />}
        </button>
        <button
          type="button"
          class="icon-button transport-step"
          aria-label="Next"
          onClick={controls.guardedNext}
        >
          <StepForward size={22} />
        </button>
      </div>
      <WideSeekStrip />
      {s.sessionComplete.value && (
        <div class="complete-cover" data-complete-cover>
          <span class="complete-badge">
            <Check size={34} />
          </span>
          <p class="complete-title">SESSION COMPLETE</p>
          <p class="complete-count">{`${queue.value.length} tracks completed`}</p>
          <button
            type="button"
            class="gradient-button complete-button"
            onClick={controls.startNewSession}
          >
            Start New Session
          </button>
        </div>
      )}
    </Panel>
  );
}
