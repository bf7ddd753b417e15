// The routine sheet: a small dialog to set where a routine starts and ends (dragged on its
// waveform or typed), its fade, tempo and gain, with a preview from the start point.
import { Play, RotateCcw, SlidersHorizontal } from "lucide-preact";
import { useMemo } from "preact/hooks";
import { useLibrary, usePlayer } from "../app/app-context";
import {
  waveformHeights,
  wideBarHeights,
  wideSeekTarget,
  WIDE_BAR_COUNT,
} from "../now-playing/seek-strip";
import { pointText, type RoutineEntryField } from "./routine-entry-text";
import {
  cancelRoutineSheet,
  canResetRoutine,
  canSaveRoutine,
  draftTrack,
  fieldText,
  moveHandle,
  nearerHandle,
  resetRoutineSheet,
  routineDraft,
  saveRoutineSheet,
  shownEnd,
  tempoText,
  typeRoutineField,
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
  draft: RoutineDraft;
  name: RoutineEntryField;
  label: string;
  unit: string;
  note?: string;
}

/**
 * A typed value; it takes effect when the coach leaves the field or presses Enter. Plain text, not
 * a number field: WebKit reads anything but a number there as empty, so a slip could not be told
 * from a field cleared on purpose, and "1:05" or "5,5" could not be typed at all.
 */
function Field({ draft, name, label, unit, note }: FieldProps) {
  const refusal = draft.refused[name];
  const problemId = `routine-problem-${name}`;
  return (
    <label class="routine-field">
      <span class="routine-label">{label}</span>
      <span class="routine-entry">
        <input
          class={`dialog-input routine-input ${refusal ? "is-invalid" : ""}`}
          type="text"
          spellcheck={false}
          autocomplete="off"
          value={fieldText(draft, name)}
          aria-invalid={refusal !== undefined}
          aria-describedby={refusal ? problemId : undefined}
          data-routine-field={name}
          onChange={(event) => typeRoutineField(name, event.currentTarget.value)}
        />
        <span class="routine-unit">{unit}</span>
      </span>
      {refusal ? (
        <span id={problemId} class="routine-problem" role="alert" data-routine-problem={name}>
          {refusal.problem}
        </span>
      ) : (
        note && <span class="routine-note">{note}</span>
      )}
    </label>
  );
}

export function RoutineSheet() {
  const { engine } = usePlayer();
  const library = useLibrary();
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
          <Field draft={draft} label="Start" unit="m:ss" name="startSeconds" />
          <Field draft={draft} label="End" unit="m:ss" name="endSeconds" />
          <Field draft={draft} label="Fade out" unit="s" name="fadeOutSeconds" />
          <Field
            draft={draft}
            label="Tempo"
            unit="%"
            name="tempoPercent"
            note={`plays at ${tempoText(settings.tempoPercent)}`}
          />
          <Field draft={draft} label="Gain" unit="dB" name="gainOffsetDb" />
        </div>
        <button
          type="button"
          class="routine-preview"
          disabled={busy}
          data-routine-preview
          onClick={() => {
            const preview = draftTrack.value;
            // The engine reports a refused play itself.
            if (preview) void engine.send({ type: "preview", track: preview });
          }}
        >
          <Play size={16} />
          Play from start point
        </button>
        <div class="dialog-buttons">
          <button
            type="button"
            class="dialog-button routine-reset"
            data-routine-reset
            title="Back to the whole track at 100 %, no fade, no gain"
            disabled={!canResetRoutine.value}
            onClick={resetRoutineSheet}
          >
            <RotateCcw size={14} aria-hidden="true" />
            Reset
          </button>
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
            aria-disabled={!canSaveRoutine.value}
            onClick={() => saveRoutineSheet(library, engine)}
          >
            Save
          </button>
        </div>
      </div>
    </div>
  );
}
