// The routine sheet's state: the track it edits and the settings as the coach changes them. A
// dragged handle is clamped at once; a typed value the sheet cannot take is refused instead, kept
// in view with what the field accepts, while the setting keeps its last good value and Save waits.
// Framework-free.
import { isTimer } from "../../library/timer-fields";
import { computed, signal, type ReadonlySignal } from "@preact/signals-core";
import {
  MIN_ROUTINE_SECONDS,
  routineRecord,
  routineSettings,
  type RoutineSettings,
} from "../../library/routine";
import type { Library } from "../../library/library";
import { entryFields, type EntryFields } from "../../library/entry-fields";
import { CUSTOM_PROFILE, ruleFields, type RuleFields } from "../../library/rule-fields";
import { withRoutine } from "../../library/routine-edits";
import type { Track } from "../../library/track";
import type { PlaybackEngine } from "../../playback/engine";
import { entryText, readRoutineEntry, type RoutineEntryField } from "./routine-entry-text";

/** A field's typed text the sheet refused, and what the field accepts. */
export interface Refusal {
  text: string;
  problem: string;
}

export interface RoutineDraft {
  track: Track;
  /** Every field's last good value. */
  settings: RoutineSettings;
  refused: Partial<Record<RoutineEntryField, Refusal>>;
  /** The meet rules the routine is held to; kept apart from the music, so "Reset" keeps them. */
  rules: RuleFields;
  /** The meet's entry (gymnast, number, level, club), which names the exported file. */
  entry: EntryFields;
}

export interface RoutineSheet {
  routineDraft: ReadonlySignal<RoutineDraft | null>;
  /** The track as it would play with the sheet's settings (for the preview). */
  draftTrack: ReadonlySignal<Track | null>;
  /** Save is possible only while no field holds a refused text. */
  canSaveRoutine: ReadonlySignal<boolean>;
  /** True while the sheet's settings differ from the routine as it comes, or a field is refused. */
  canResetRoutine: ReadonlySignal<boolean>;
  openRoutineSheet(track: Track): void;
  /** One of the entry's fields as the coach types it; an emptied field is let go. */
  changeEntry(key: keyof EntryFields, text: string): void;
  /** The profile picked: none, one of the table, or the coach's own bounds (kept when re-picked). */
  pickRuleProfile(id: string): void;
  /** A custom bound or timing as the coach sets it; a length that cannot be read changes nothing. */
  changeCustomRule(change: Omit<RuleFields, "ruleProfile">): void;
  /** "Reset": the routine as it comes, whole and unchanged; kept only once the coach saves. */
  resetRoutineSheet(): void;
  /** One or more settings changed by the coach; the others stay, all within their ranges. */
  changeRoutine(change: Partial<RoutineSettings>): void;
  /** Text the coach typed into a field, read as they leave it or press Enter. */
  typeRoutineField(field: RoutineEntryField, text: string): void;
  moveHandle(handle: Handle, seconds: number): void;
  /** Saves the last good values; refused (nothing kept, the sheet stays) while a field is refused. */
  saveRoutineSheet(
    library: Pick<Library, "saveRoutine">,
    engine: Pick<PlaybackEngine, "send">,
  ): boolean;
  cancelRoutineSheet(engine: Pick<PlaybackEngine, "send">): void;
}

const draftFields = (draft: RoutineDraft) => ({
  ...routineRecord(draft.settings),
  ...ruleFields(draft.rules),
  ...entryFields(draft.entry),
});

const contextOf = (draft: RoutineDraft) => ({
  settings: draft.settings,
  lengthSeconds: draft.track.durationSeconds,
});

function changed(draft: RoutineDraft, change: Partial<RoutineSettings>): RoutineDraft {
  const wanted = { ...draft.settings, ...change };
  // An end point moved onto the start stops short of it; a start moved onto the end, likewise.
  if (change.endSeconds !== undefined && change.endSeconds !== null) {
    wanted.endSeconds = Math.max(change.endSeconds, wanted.startSeconds + MIN_ROUTINE_SECONDS);
  }
  const settings = routineSettings(routineRecord(wanted), draft.track.durationSeconds);
  const refused = { ...draft.refused };
  for (const field of Object.keys(change) as RoutineEntryField[]) delete refused[field];
  return recheck({ ...draft, settings, refused });
}

/**
 * Refused texts read again against the new settings: an end refused for coming before the start
 * fits once the start moves back, and a message naming a point names where it stands now.
 */
function recheck(draft: RoutineDraft): RoutineDraft {
  const refusals = Object.entries(draft.refused) as [RoutineEntryField, Refusal][];
  for (const [field, { text }] of refusals) {
    const reading = readRoutineEntry(field, text, contextOf(draft));
    if ("value" in reading) return changed(draft, { [field]: reading.value });
  }
  const refused: RoutineDraft["refused"] = {};
  for (const [field, { text }] of refusals) {
    const reading = readRoutineEntry(field, text, contextOf(draft));
    if ("problem" in reading) refused[field] = { text, problem: reading.problem };
  }
  return { ...draft, refused };
}

export function createRoutineSheet(): RoutineSheet {
  const routineDraft = signal<RoutineDraft | null>(null, { name: "routineDraft" });
  const draftTrack = computed(() => {
    const draft = routineDraft.value;
    return draft ? withRoutine(draft.track, draftFields(draft)) : null;
  });
  const canSaveRoutine = computed(() => {
    const draft = routineDraft.value;
    return draft !== null && Object.keys(draft.refused).length === 0;
  });
  const canResetRoutine = computed(() => {
    const draft = routineDraft.value;
    if (!draft) return false;
    return (
      Object.keys(draft.refused).length > 0 || Object.keys(routineRecord(draft.settings)).length > 0
    );
  });
  const changeRoutine = (change: Partial<RoutineSettings>) => {
    const draft = routineDraft.value;
    if (draft) routineDraft.value = changed(draft, change);
  };
  return {
    routineDraft,
    draftTrack,
    canSaveRoutine,
    canResetRoutine,
    openRoutineSheet(track) {
      // A timer has no music to trim, fade or speed up: its length is its own.
      if (isTimer(track)) return;
      routineDraft.value = {
        track,
        settings: routineSettings(track, track.durationSeconds),
        refused: {},
        rules: ruleFields(track),
        entry: entryFields(track),
      };
    },
    changeEntry(key, text) {
      const draft = routineDraft.value;
      if (!draft) return;
      routineDraft.value = { ...draft, entry: entryFields({ ...draft.entry, [key]: text }) };
    },
    pickRuleProfile(id) {
      const draft = routineDraft.value;
      if (!draft) return;
      const rules: RuleFields =
        id === CUSTOM_PROFILE
          ? { ruleMaxSeconds: 90, ruleTimedFrom: "start", ...draft.rules, ruleProfile: id }
          : id
            ? { ruleProfile: id }
            : {};
      routineDraft.value = { ...draft, rules: ruleFields(rules) };
    },
    changeCustomRule(change) {
      const draft = routineDraft.value;
      if (!draft || draft.rules.ruleProfile !== CUSTOM_PROFILE) return;
      routineDraft.value = { ...draft, rules: ruleFields({ ...draft.rules, ...change }) };
    },
    resetRoutineSheet() {
      const draft = routineDraft.value;
      if (!draft) return;
      routineDraft.value = {
        ...draft,
        settings: routineSettings({}, draft.track.durationSeconds),
        refused: {},
      };
    },
    changeRoutine,
    typeRoutineField(field, text) {
      const draft = routineDraft.value;
      if (!draft) return;
      const reading = readRoutineEntry(field, text, contextOf(draft));
      routineDraft.value =
        "value" in reading
          ? changed(draft, { [field]: reading.value })
          : {
              ...draft,
              refused: { ...draft.refused, [field]: { text, problem: reading.problem } },
            };
    },
    moveHandle(handle, seconds) {
      if (handle === "start") changeRoutine({ startSeconds: seconds });
      else changeRoutine({ endSeconds: seconds });
    },
    saveRoutineSheet(library, engine) {
      const draft = routineDraft.value;
      if (!draft || !canSaveRoutine.value) return false;
      void engine.send({ type: "endPreview" });
      library.saveRoutine(draft.track.id, draftFields(draft));
      routineDraft.value = null;
      return true;
    },
    cancelRoutineSheet(engine) {
      void engine.send({ type: "endPreview" });
      routineDraft.value = null;
    },
  };
}

/** What a field shows: the refused text while it stands, else the field's value. */
export function fieldText(draft: RoutineDraft, field: RoutineEntryField): string {
  const refusal = draft.refused[field];
  if (refusal) return refusal.text;
  return entryText(field, field === "endSeconds" ? shownEnd(draft) : draft.settings[field]!);
}

/** The end of the routine as the sheet shows it: the end point, or the file's end. */
export function shownEnd(draft: RoutineDraft): number {
  return draft.settings.endSeconds ?? draft.track.durationSeconds;
}

export type Handle = "start" | "end";

/** The handle a press at `seconds` on the strip takes: the nearer one, the end on a tie. */
export function nearerHandle(draft: RoutineDraft, seconds: number): Handle {
  const start = draft.settings.startSeconds;
  return Math.abs(seconds - start) < Math.abs(seconds - shownEnd(draft)) ? "start" : "end";
}

/** The tempo as the coach reads it: "100%" plain, "110%" at +10 %. */
export function tempoText(tempoPercent: number): string {
  return `${100 + tempoPercent}%`;
}

/** The Coach View's badge: shown only when the routine does not play at 100 %. */
export function tempoBadge(track: Pick<Track, "tempoPercent"> | null): string | null {
  const tempo = track ? routineSettings(track).tempoPercent : 0;
  return tempo === 0 ? null : `Tempo ${tempoText(tempo)}`;
}
