// What covers the Coach View: the gap countdown, and above it the session-complete panel.
import { Check } from "lucide-preact";
import { usePlayer, useScreens } from "../app/app-context";
import { completeFigures, coverDigitSize, coverPosition } from "./coach-text";

export function CountdownCover() {
  const { engine, timing } = usePlayer();
  const remaining = engine.state.countdownRemaining.value;
  const size = coverDigitSize(remaining);
  const next = timing.upNext.value;
  return (
    <div class="coach-cover" data-coach-cover tabIndex={-1}>
      {/* A new key per value restarts the entry pulse. */}
      <p
        key={remaining}
        class={`coach-cover-digits is-${size} ${size === "huge" ? "is-pulsing" : ""}`}
        data-text="cover-digits"
      >
        {remaining}
      </p>
      <p class="coach-cover-caption">Up Next</p>
      <p class="coach-cover-title ellipsis" data-text="cover-title">
        {next.title}
      </p>
      <p class="coach-cover-caption coach-cover-position" data-text="cover-position">
        {coverPosition(next)}
      </p>
      {engine.state.countdownHeld.value && (
        <p class="coach-cover-held" data-text="cover-held">
          Countdown held
        </p>
      )}
    </div>
  );
}

export function CompletePanel() {
  const screens = useScreens();
  const { exitCompletedSession } = screens.coach;
  const { engine, timing, controls } = usePlayer();
  const s = engine.state;
  const summary = completeFigures({
    trackCount: timing.activeTrackCount.value,
    repeats: s.rounds.value,
    backToBack: s.backToBack.value,
    plannedSeconds: timing.sessionTotal.value,
    summary: s.summary.value,
  });
  return (
    <div class="coach-complete" data-coach-complete>
      <span class="coach-glow coach-glow-pink" aria-hidden="true" />
      <span class="coach-glow coach-glow-orange" aria-hidden="true" />
      <span class="complete-badge coach-badge">
        <Check size={44} />
      </span>
      <p class="coach-complete-title">SESSION COMPLETE</p>
      <p class="coach-complete-line" data-text="complete-line">
        {summary.line}
      </p>
      <div class="coach-figures">
        {summary.figures.map((figure) => (
          <div key={figure.caption} class="coach-figure" data-figure={figure.caption}>
            <span class="coach-figure-value">{figure.value}</span>
            <span class="coach-figure-caption">{figure.caption}</span>
          </div>
        ))}
      </div>
      <p class="coach-complete-line" data-text="complete-detail">
        {summary.detail}
      </p>
      <div class="coach-complete-buttons">
        <button
          type="button"
          class="gradient-button coach-big-button"
          onClick={() => {
            controls.startNewSession();
            // The engine reports a refused play itself.
            void controls.startOrPause();
          }}
        >
          Start New Session
        </button>
        <button
          type="button"
          class="coach-outline-button"
          onClick={() => exitCompletedSession(engine)}
        >
          Exit Fullscreen
        </button>
      </div>
    </div>
  );
}
