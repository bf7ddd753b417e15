// The routine sheet: a small dialog to set where a routine starts and ends (dragged on its
// waveform or typed), its fade, tempo and gain, with a preview from the start point.
import { Play, SlidersHorizontal } from "lucide-preact";
import { useMemo } from "preact/hooks";
import type { RoutineSettings } from "../../library/routine";
import {
  MAX_FADE_SECONDS,
  MAX_GAIN_DB,
  MIN_GAIN_DB,
  TEMPO_LIMIT_PERCENT,
} from "../../library/routine";
import { usePlayer } from "../app/app-context";
import {
  waveformHeights,
  wideBarHeights,
  wideSeekTarget,
  WIDE_BAR_COUNT,
} from "../now-playing/seek-strip";
import {
  cancelRoutineSheet,
  changeRoutine,
  draftTrack,
  moveHandle,
  nearerHandle,
  pointText,
  routineDraft,
  saveRoutineSheet,
  shownEnd,
  tempoText,
  type RoutineDraft,
} from "./routine-sheet";
import "./routine-sheet.css";

function TrimStrip({ draft }: { draft: RoutineDraft }) {
  const { analyser } = usePlayer();
  const { track, settings } = draft;
  const peaks = analyser.analysisOf(track)?.peaks ?? track.peaks;
  const heights = useMemo(
    () => waveformHeights(peaks, WIDE_BAR_COUNT) ?? wideBarHeights(track.id),
    [peaks, track.id],
  );
  const length = track.durationSeconds;
  const percent = (seconds: number) => (length > 0 ? (seconds / length) * 100 : 0);
  const from = percent(settings.startSeconds);
  const to = percent(shownEnd(draft));
  const secondsAt = (x: number, strip: Element) => {
    const rect = strip.getBoundingClientRect();
    return wideSeekTarget(x, { left: rect.left, width: rect.width }, length);
  };
  return (
    <div
      class="routine-strip"
      data-routine-strip
      onPointerDown={(event) => {
        const strip = event.currentTarget;
        const at = secondsAt(event.clientX, strip);
        if (at === null) return;
        const handle = nearerHandle(draft, at);
        moveHandle(handle, at);
        try {
          strip.setPointerCapture(event.pointerId);
        } catch {
          // A pointer the window no longer knows: the drag follows the strip alone.
        }
        const move = (next: PointerEvent) => {
          const seconds = secondsAt(next.clientX, strip);
          if (seconds !== null) moveHandle(handle, seconds);
        };
        const up = () => {
          strip.removeEventListener("pointermove", move);
          strip.removeEventListener("pointerup", up);
          strip.removeEventListener("pointercancel", up);
        };
        strip.addEventListener("pointermove", move);
        strip.addEventListener("pointerup", up);
        strip.addEventListener("pointercancel", up);
      }}
    >
      {heights.map((height, i) => {
        const at = (i / heights.length) * 100;
        return (
          <span
            key={i}
            class={`routine-bar ${at >= from && at < to ? "is-kept" : ""}`}
            style={{ height: `${height}%` }}
          />
        );
      })}
      <span class="routine-handle is-start" style={{ left: `${from}%` }} />
      <span class="routine-handle is-end" style={{ left: `${to}%` }} />
    </div>
  );
}

interface FieldProps {
  label: string;
  unit: string;
  value: number;
  min: number;
  max: number;
  step: number;
  name: keyof RoutineSettings;
  note?: string;
}

/** A typed value; it takes effect when the coach leaves the field or presses Enter. */
function Field(props: FieldProps) {
  return (
    <label class="routine-field">
      <span class="routine-label">{props.label}</span>
      <span class="routine-entry">
        <input
          class="dialog-input routine-input"
          type="number"
          min={props.min}
          max={props.max}
          step={props.step}
          value={props.value}
          data-routine-field={props.name}
          onChange={(event) => {
            const value = Number(event.currentTarget.value);
            if (Number.isFinite(value)) changeRoutine({ [props.name]: value });
            else event.currentTarget.value = String(props.value);
          }}
        />
        <span class="routine-unit">{props.unit}</span>
      </span>
      {props.note && <span class="routine-note">{props.note}</span>}
    </label>
  );
}

export function RoutineSheet() {
  const { engine, queueStore } = usePlayer();
  const draft = routineDraft.value;
  if (!draft) return null;
  const { settings, track } = draft;
  const end = shownEnd(draft);
  const busy =
    engine.state.countdownActive.value ||
    (engine.state.sessionActive.value && engine.state.isPlaying.value);
  return (
    <div class="dialog-backdrop" data-dialog="routine-sheet">
      <div
        class="dialog routine-sheet"
        role="dialog"
        aria-modal="true"
        aria-label="Routine Settings"
      >
        <div class="routine-head">
          <SlidersHorizontal size={20} class="tone-pink" />
          <div class="routine-titles">
            <h2 class="dialog-heading">Routine Settings</h2>
            <p class="routine-track ellipsis">{track.title}</p>
          </div>
        </div>
        <TrimStrip draft={draft} />
        <p class="routine-trim-line" data-text="routine-trim">
          {`${pointText(settings.startSeconds)} – ${pointText(end)}`}
        </p>
        <div class="routine-grid">
          <Field
            label="Start"
            unit="s"
            name="startSeconds"
            value={settings.startSeconds}
            min={0}
            max={track.durationSeconds}
            step={0.1}
          />
          <Field
            label="End"
            unit="s"
            name="endSeconds"
            value={end}
            min={0}
            max={track.durationSeconds}
            step={0.1}
          />
          <Field
            label="Fade out"
            unit="s"
            name="fadeOutSeconds"
            value={settings.fadeOutSeconds}
            min={0}
            max={MAX_FADE_SECONDS}
            step={0.5}
          />
          <Field
            label="Tempo"
            unit="%"
            name="tempoPercent"
            value={settings.tempoPercent}
            min={-TEMPO_LIMIT_PERCENT}
            max={TEMPO_LIMIT_PERCENT}
            step={1}
            note={`plays at ${tempoText(settings.tempoPercent)}`}
          />
          <Field
            label="Gain"
            unit="dB"
            name="gainOffsetDb"
            value={settings.gainOffsetDb}
            min={MIN_GAIN_DB}
            max={MAX_GAIN_DB}
            step={0.5}
          />
        </div>
        <button
          type="button"
          class="routine-preview"
          disabled={busy}
          data-routine-preview
          onClick={() => {
            const preview = draftTrack.value;
            if (preview) void engine.previewRoutine(preview);
          }}
        >
          <Play size={16} />
          Play from start point
        </button>
        <div class="dialog-buttons">
          <button
            type="button"
            class="dialog-button dismiss"
            onClick={() => cancelRoutineSheet(engine)}
          >
            Cancel
          </button>
          <button
            type="button"
            class="dialog-button confirm"
            data-routine-save
            onClick={() => saveRoutineSheet(queueStore, engine)}
          >
            Save
          </button>
        </div>
      </div>
    </div>
  );
}
