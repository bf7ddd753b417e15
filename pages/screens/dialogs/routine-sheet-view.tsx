// The routine sheet: a small dialog to set where a routine starts and ends (dragged on its
// waveform or typed), its fade, tempo and gain, with a preview from the start point.
import { Download, Play, RotateCcw, SlidersHorizontal } from "lucide-preact";
import { useMemo } from "preact/hooks";
import { leadInOf, meetCheck, rulesFor } from "../../library/meet-check";
import { routineLength } from "../../library/routine";
import { CUSTOM_PROFILE } from "../../library/rule-fields";
import { RuleProfileOptions } from "../ui/rule-options";
import { formatDuration } from "../../library/track";
import { useLibrary, usePlayer, useScreens } from "../app/app-context";
import { leadInLine, meetBadges } from "../ui/meet-badges";
import { MeetBadgeList } from "../ui/routine-controls";
import {
  waveformHeights,
  wideBarHeights,
  wideSeekTarget,
  WIDE_BAR_COUNT,
} from "../now-playing/seek-strip";
import { pointText, readTimeText, timeText, type RoutineEntryField } from "./routine-entry-text";
import { fieldText, nearerHandle, shownEnd, tempoText, type RoutineDraft } from "./routine-sheet";
import "./routine-sheet.css";

function TrimStrip({ draft }: { draft: RoutineDraft }) {
  const screens = useScreens();
  const { moveHandle } = screens.routineSheet;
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
  const screens = useScreens();
  const { typeRoutineField } = screens.routineSheet;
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

/** The meet rule the routine is held to, and what it runs as it will play. */
function MeetRules({ draft }: { draft: RoutineDraft }) {
  const screens = useScreens();
  const { changeCustomRule, draftTrack, pickRuleProfile } = screens.routineSheet;
  const { analyser } = usePlayer();
  const { savedPlaylists } = useLibrary();
  const playing = draftTrack.value;
  if (!playing) return null;
  const stretches = playing.silentStretches ?? analyser.analysisOf(playing)?.silentStretches;
  const measured = { ...playing, silentStretches: stretches };
  const own = draft.rules.ruleProfile !== undefined;
  const rules = own ? draft.rules : rulesFor(playing, savedPlaylists.value);
  const check = meetCheck(measured, rules);
  const custom = draft.rules.ruleProfile === CUSTOM_PROFILE;
  return (
    <div class="routine-meet" data-routine-meet>
      <label class="routine-field">
        <span class="routine-label">Meet rule</span>
        <select
          class="dialog-input routine-select"
          data-routine-rule
          value={draft.rules.ruleProfile ?? ""}
          onChange={(event) => pickRuleProfile(event.currentTarget.value)}
        >
          <RuleProfileOptions
            none={own || !check ? "None" : `Playlist's: ${check.rule.label}`}
            custom
          />
        </select>
      </label>
      {custom && (
        <div class="routine-grid">
          <label class="routine-field">
            <span class="routine-label">Shortest</span>
            <input
              class="dialog-input routine-input"
              type="text"
              spellcheck={false}
              autocomplete="off"
              data-routine-rule-min
              value={
                draft.rules.ruleMinSeconds === undefined ? "" : timeText(draft.rules.ruleMinSeconds)
              }
              onChange={(event) => {
                const text = event.currentTarget.value;
                const value = readTimeText(text);
                changeCustomRule({
                  ruleMinSeconds: text.trim() === "" ? undefined : (value ?? undefined),
                });
              }}
            />
          </label>
          <label class="routine-field">
            <span class="routine-label">Longest</span>
            <input
              class="dialog-input routine-input"
              type="text"
              spellcheck={false}
              autocomplete="off"
              data-routine-rule-max
              value={
                draft.rules.ruleMaxSeconds === undefined ? "" : timeText(draft.rules.ruleMaxSeconds)
              }
              onChange={(event) => {
                const value = readTimeText(event.currentTarget.value);
                if (value !== null) changeCustomRule({ ruleMaxSeconds: value });
              }}
            />
          </label>
          <label class="routine-field">
            <span class="routine-label">Timed</span>
            <select
              class="dialog-input routine-select"
              data-routine-rule-from
              value={draft.rules.ruleTimedFrom ?? "start"}
              onChange={(event) =>
                changeCustomRule({
                  ruleTimedFrom: event.currentTarget.value === "sound" ? "sound" : "start",
                })
              }
            >
              <option value="start">from the start</option>
              <option value="sound">from the first sound</option>
            </select>
          </label>
        </div>
      )}
      <p class="routine-meet-line" data-text="routine-meet">
        <span data-text="routine-plays">{`Plays ${formatDuration(routineLength(playing))}`}</span>
        {check && <MeetBadgeList badges={meetBadges(check).slice(0, 1)} />}
        <span class="routine-lead-in" data-text="routine-lead-in">
          {leadInLine(leadInOf(measured))}
        </span>
      </p>
    </div>
  );
}

const ENTRY_INPUTS = [
  ["entryGymnast", "Gymnast"],
  ["entryNumber", "Number"],
  ["entryLevel", "Level"],
  ["entryClub", "Club"],
] as const;

/** What the meet's entry list says of the routine; it names the exported file. */
function MeetEntry({ draft }: { draft: RoutineDraft }) {
  const screens = useScreens();
  const { changeEntry } = screens.routineSheet;
  return (
    <div class="routine-grid routine-entry-grid" data-routine-entry>
      {ENTRY_INPUTS.map(([key, label]) => (
        <label key={key} class="routine-field">
          <span class="routine-label">{label}</span>
          <input
            class="dialog-input routine-input"
            type="text"
            spellcheck={false}
            autocomplete="off"
            data-routine-entry-field={key}
            value={draft.entry[key] ?? ""}
            onChange={(event) => changeEntry(key, event.currentTarget.value)}
          />
        </label>
      ))}
    </div>
  );
}

export function RoutineSheet() {
  const screens = useScreens();
  const {
    canResetRoutine,
    canSaveRoutine,
    cancelRoutineSheet,
    draftTrack,
    resetRoutineSheet,
    routineDraft,
    saveRoutineSheet,
  } = screens.routineSheet;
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
        <MeetRules draft={draft} />
        <MeetEntry draft={draft} />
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
        <button
          type="button"
          class="routine-preview routine-export"
          data-routine-export
          disabled={!canSaveRoutine.value}
          title="Write this routine as a file, as the session plays it"
          onClick={() => {
            // The routine as the sheet sets it now, entry and all.
            const routine = draftTrack.value;
            if (routine) screens.exports.open("routine", routine.title, [routine]);
          }}
        >
          <Download size={16} />
          Export for a meet…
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
