// The Coach View: the session in large type for across the gym. A view inside the page; its own
// close controls close it, and so does leaving the full screen it was opened in.
import { ListMusic, Pause, Play, StepBack, StepForward, Volume2, VolumeX, X } from "lucide-preact";
import type { PlayerCore } from "../../playback/player-core";
import { usePlayer, useScreens } from "../app/app-context";
import { CompactSeekStrip } from "../now-playing/seek-strip-view";
import { StopAllButton, TempoBadge } from "../ui/routine-controls";
import { CoachQueue } from "./coach-queue";
import { beatFlash, routineEnding } from "./coach-beat";
import { CompletePanel, CountdownCover } from "./coach-overlays";
import { coachText } from "./coach-text";
import { timerCallAt } from "./timer-call";
import { moveSlider, sliderValue } from "./coach-volume";
import "./coach.css";

function Header() {
  const screens = useScreens();
  const { close: closeCoachView } = screens.coach;
  const { engine, queueStore } = usePlayer();
  const { currentTrack } = queueStore;
  const muted = engine.state.muted.value;
  return (
    <header class="coach-header">
      <button
        type="button"
        class="coach-round-button"
        aria-label="Close Coach View"
        data-coach-close
        onClick={closeCoachView}
      >
        <X size={22} />
      </button>
      <p class="coach-header-title">{currentTrack.value ? "NOW PLAYING" : "COACH VIEW"}</p>
      <button
        type="button"
        class={`coach-round-button ${muted ? "is-muted" : ""}`}
        aria-label={muted ? "Unmute" : "Mute"}
        data-coach-mute
        onClick={engine.toggleMute}
      >
        {muted ? <VolumeX size={22} /> : <Volume2 size={22} />}
      </button>
    </header>
  );
}

function EmptyState() {
  const screens = useScreens();
  const { close: closeCoachView } = screens.coach;
  return (
    <div class="coach-empty" data-coach-empty>
      <span class="coach-empty-tile">
        <ListMusic size={36} />
      </span>
      <h2>No Session Loaded</h2>
      <p>Add tracks to your playlist and start a session to use Coach View</p>
      <button type="button" class="gradient-button coach-big-button" onClick={closeCoachView}>
        Go Back
      </button>
    </div>
  );
}

/** The gap's seconds are on screen: a gap runs and "Show Countdown Timer" is on. */
function counting({ engine, settings }: PlayerCore): boolean {
  return engine.state.countdownActive.value && settings.settings.value.showCountdown;
}

function Transport() {
  const core = usePlayer();
  const { engine, controls, queueStore } = core;
  const { currentTrack, queue } = queueStore;
  const s = engine.state;
  const gap = counting(core);
  return (
    <div class="coach-transport">
      <button
        type="button"
        class="coach-round-button coach-step"
        aria-label="Previous"
        data-coach-previous
        onClick={controls.guardedPrevious}
      >
        <StepBack size={26} />
      </button>
      <button
        type="button"
        class="coach-main-button"
        data-coach-main
        // In a gap the button shows the count, so its name says it too.
        aria-label={
          gap
            ? `Play, next routine in ${s.countdownRemaining.value}`
            : s.isPlaying.value
              ? "Pause"
              : "Play"
        }
        disabled={currentTrack.value === null && queue.value.length === 0}
        // The engine reports a refused play itself.
        onClick={() => void controls.guardedStartOrPause()}
      >
        {gap ? (
          <span key={s.countdownRemaining.value} class="countdown-flash coach-main-count">
            {s.countdownRemaining.value}
          </span>
        ) : s.isPlaying.value ? (
          <Pause size={36} />
        ) : (
          <Play size={36} />
        )}
      </button>
      <button
        type="button"
        class="coach-round-button coach-step"
        aria-label="Next"
        data-coach-next
        onClick={controls.guardedNext}
      >
        <StepForward size={26} />
      </button>
    </div>
  );
}

function VolumeRow() {
  const { engine } = usePlayer();
  const value = sliderValue(engine.state.muted.value, engine.state.volume.value);
  return (
    <div class="coach-volume">
      <Volume2 size={20} />
      <input
        type="range"
        min={0}
        max={100}
        step={1}
        value={value}
        aria-label="Volume"
        data-coach-volume
        onInput={(event) => moveSlider(engine, Number(event.currentTarget.value))}
      />
      <span class="coach-volume-label" data-text="coach-volume">{`${value}%`}</span>
    </div>
  );
}

/** A routine in its last seconds: the view is marked, so the coach sees the music is ending. */
function ending({ engine, timing }: PlayerCore): boolean {
  return routineEnding({
    isPlaying: engine.state.isPlaying.value,
    countdownActive: engine.state.countdownActive.value,
    length: timing.routineLength.value,
    left: timing.routineLeft.value,
  });
}

/** The whole view flashes on each of the gap's beeps, for a coach who cannot hear them. */
function BeatFlash() {
  const { engine, settings } = usePlayer();
  const beat = beatFlash({
    countdownActive: engine.state.countdownActive.value,
    lastBeep: engine.state.lastBeepValue.value,
    flashOn: settings.settings.value.flashBeats,
  });
  if (beat === null) return null;
  // A new key per beat starts its flash again.
  return <div key={beat} class="coach-beat" data-coach-beat={beat} aria-hidden="true" />;
}

/** A timer's call, as large as its clock; a new call enters with its own flash. */
function TimerCallLine() {
  const { timing, queueStore } = usePlayer();
  const call = timerCallAt(queueStore.currentTrack.value, timing.routineElapsed.value);
  if (!call) return null;
  return (
    <p key={call.left} class="coach-call countdown-flash" data-text="coach-call" role="status">
      {call.text}
    </p>
  );
}

/** What the coach reads from the floor: the routine, its own clock, then the session. */
function Hero() {
  const core = usePlayer();
  const { engine, timing, queueStore } = core;
  const { activeQueue, currentTrack } = queueStore;
  const s = engine.state;
  const gap = counting(core);
  const text = coachText({
    countdownActive: gap,
    countdownRemaining: s.countdownRemaining.value,
    sessionRemaining: timing.sessionRemaining.value,
    activeCount: activeQueue.value.length,
    gapSeconds: s.gapSeconds.value,
    track: currentTrack.value,
    whatNext: timing.whatNext.value,
    elapsed: timing.routineElapsed.value,
    length: timing.routineLength.value,
    left: timing.routineLeft.value,
  });
  return (
    <section class="coach-hero">
      <p class="coach-title" data-text="coach-title">
        {text.title}
      </p>
      <TempoBadge track={currentTrack.value} />
      <div class="coach-clock">
        <span class="coach-elapsed" data-text="coach-time">
          {text.time}
        </span>
        {text.left && (
          <span class={`coach-left ${ending(core) ? "is-ending" : ""}`} data-text="coach-left">
            {text.left}
          </span>
        )}
      </div>
      {text.duration && (
        <p class="coach-length" data-text="coach-length">{`of ${text.duration}`}</p>
      )}
      <TimerCallLine />
      {text.next && (
        <p class="coach-next" data-text="coach-next">
          {text.next}
        </p>
      )}
      <div class="coach-session">
        <div class="coach-remaining">
          <p class="coach-caption">Session Remaining</p>
          <p
            key={gap ? text.figure : "remaining"}
            class={`coach-figure-big ${gap ? "countdown-flash is-countdown" : ""}`}
            data-text="coach-figure"
          >
            {text.figure}
          </p>
          <p class="coach-caption-small" data-text="coach-caption">
            {text.caption}
          </p>
        </div>
        <div class="coach-where">
          {text.round && (
            <p class="coach-position" data-text="coach-round">
              {text.round}
            </p>
          )}
          <p class="coach-position" data-text="coach-position">
            {text.position}
          </p>
        </div>
      </div>
    </section>
  );
}

function Content() {
  return (
    <div class="coach-content">
      <Hero />
      <section class="coach-side">
        <Transport />
        <StopAllButton />
        <CompactSeekStrip />
        <CoachQueue />
        <VolumeRow />
      </section>
    </div>
  );
}

export function CoachView() {
  const screens = useScreens();
  const { shown: coachViewShown } = screens.coach;
  const core = usePlayer();
  const { engine, queueStore } = core;
  const { currentTrack, queue } = queueStore;
  if (!coachViewShown.value) return null;
  const s = engine.state;
  const empty = currentTrack.value === null && queue.value.length === 0;
  return (
    <div
      class={`coach-view ${ending(core) ? "is-ending" : ""}`}
      data-coach-view
      data-ending={ending(core) ? "" : undefined}
      role="region"
      aria-label="Coach View"
    >
      <Header />
      {empty ? <EmptyState /> : <Content />}
      {counting(core) && <CountdownCover />}
      <BeatFlash />
      {s.sessionComplete.value && <CompletePanel />}
    </div>
  );
}
