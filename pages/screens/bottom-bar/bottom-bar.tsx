// The strip along the bottom edge: quick gap, back-to-back and rounds, session time and button.
import { Clock, Repeat, Repeat2, Users } from "lucide-preact";
import { usePlayer, useScreens } from "../app/app-context";
import { nothingToPlay } from "../now-playing/now-playing-text";
import { Stepper, Switch } from "../ui/controls";
import {
  NARROW_REPEAT_STEPPER,
  WIDE_REPEAT_STEPPER,
  barTime,
  sessionButton,
  stepGap,
  stepRepeats,
  wideRepeatText,
} from "./bottom-bar-model";

export function BottomBar() {
  const screens = useScreens();
  const { layout } = screens.viewport;
  const { engine, settings, controls, timing, queueStore } = usePlayer();
  const { currentTrack, queue } = queueStore;
  const s = engine.state;
  const { wideBar, barHeight } = layout.value;
  const button = sessionButton(
    {
      countdownActive: s.countdownActive.value,
      countdownRemaining: s.countdownRemaining.value,
      countdownShown: settings.settings.value.showCountdown,
      isPlaying: s.isPlaying.value,
      sessionActive: s.sessionActive.value,
    },
    !wideBar,
  );
  const disabled = nothingToPlay(currentTrack.value !== null, queue.value.length);
  const time = barTime(
    s.sessionActive.value,
    timing.sessionRemaining.value,
    timing.sessionTotal.value,
  );
  // While the session runs its time counts down, with the plan beside it.
  const total = (value: string) => (
    <>
      {time.left !== null && (
        <span class={`${value} bar-left`} data-text="bar-left">
          {time.left}
        </span>
      )}
      <span class={`${value} ${time.left !== null ? "bar-plan" : ""}`} data-text="bar-total">
        {time.plan}
      </span>
    </>
  );
  const b2b = s.backToBack.value;
  const toggleB2b = () => settings.setBackToBack((on) => !on);

  return (
    <footer
      class={`bottom-bar ${wideBar ? "wide" : "narrow"}`}
      data-bottom-bar={wideBar ? "wide" : "narrow"}
      style={{ height: `${barHeight}px` }}
    >
      <div class="session-bottom-divider bottom-bar-divider" />
      {wideBar ? (
        <div class="bar-wide-row">
          <div class="bar-group" data-bar-group="gap">
            <span class="bar-icon tone-white">
              <Users size={16} />
            </span>
            <div class="bar-stack">
              <span class="bar-caption small-caps">GAP BETWEEN ROUTINES</span>
              <Stepper
                label="Gap"
                value={`${s.gapSeconds.value} sec`}
                onMinus={() => stepGap(settings, -1)}
                onPlus={() => stepGap(settings, 1)}
              />
            </div>
          </div>
          <div class="bar-group" data-bar-group="b2b">
            <span class="bar-icon tone-pink">
              <Repeat2 size={16} />
            </span>
            <div class="bar-stack">
              <span class="bar-caption small-caps">BACK TO BACK</span>
              <span class="bar-inline">
                <span class="bar-value">{b2b ? "On" : "Off"}</span>
                <Switch label="Back to back" on={b2b} onToggle={toggleB2b} tone="pink" />
              </span>
            </div>
          </div>
          <div class="bar-group" data-bar-group="time">
            <span class="bar-icon tone-orange">
              <Clock size={16} />
            </span>
            <div class="bar-stack">
              <span class="bar-caption small-caps">TOTAL SESSION TIME</span>
              <span class="bar-time mono">{total("bar-value")}</span>
            </div>
          </div>
          <div class="bar-group" data-bar-group="repeat">
            <span class="bar-icon tone-cyan">
              <Repeat size={16} />
            </span>
            <div class="bar-stack">
              <span class="bar-caption small-caps">REPEAT PLAYLIST</span>
              <Stepper
                label="Repeat"
                value={wideRepeatText(s.rounds.value)}
                onMinus={() => stepRepeats(settings, WIDE_REPEAT_STEPPER, -1)}
                onPlus={() => stepRepeats(settings, WIDE_REPEAT_STEPPER, 1)}
              />
            </div>
          </div>
          <button
            type="button"
            class={`session-button wide look-${button.look}`}
            data-session-button
            disabled={disabled}
            // The engine reports a refused play itself.
            onClick={() => void controls.tapStartOrPause()}
          >
            {button.label}
          </button>
        </div>
      ) : (
        <div class="bar-narrow">
          <div class="bar-cells">
            <div class="bar-cell" data-bar-group="gap">
              <span class="bar-caption small-caps">Gap</span>
              <Stepper
                label="Gap"
                glyphs="icons"
                value={`${s.gapSeconds.value}s`}
                onMinus={() => stepGap(settings, -1)}
                onPlus={() => stepGap(settings, 1)}
              />
            </div>
            <div class="bar-cell" data-bar-group="b2b">
              <span class="bar-caption small-caps">B2B</span>
              <span class="bar-inline">
                <Repeat2 size={14} class="tone-pink" />
                <Switch label="Back to back" on={b2b} onToggle={toggleB2b} tone="pink" />
              </span>
            </div>
            <div class="bar-cell" data-bar-group="time">
              <span class="bar-caption small-caps">Time</span>
              <span class="bar-inline bar-time mono">
                <Clock size={14} class="tone-orange" />
                {total("")}
              </span>
            </div>
            <div class="bar-cell" data-bar-group="repeat">
              <span class="bar-caption small-caps">Reps</span>
              <Stepper
                label="Reps"
                glyphs="icons"
                value={`${s.rounds.value}x`}
                onMinus={() => stepRepeats(settings, NARROW_REPEAT_STEPPER, -1)}
                onPlus={() => stepRepeats(settings, NARROW_REPEAT_STEPPER, 1)}
              />
            </div>
          </div>
          <button
            type="button"
            class={`session-button narrow look-${button.look}`}
            data-session-button
            disabled={disabled}
            // The engine reports a refused play itself.
            onClick={() => void controls.guardedStartOrPause()}
          >
            {button.label}
          </button>
        </div>
      )}
    </footer>
  );
}
